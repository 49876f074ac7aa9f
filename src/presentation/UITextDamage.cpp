/*
 * Turns the world's damage and heal events into numbers that pop, rise, drop back and fade. Start
 * subscribes to CharacterLinks, and each event ends in Spawn, which gets a Text from Take, places
 * it through ToPanel and starts its tweens. A text's active flag is its pool state: the end of the
 * motion clears it, which frees the text for the next number.
 */
#include "presentation/UITextDamage.h"

#include "character/CharacterLinks.h"
#include "character/PlayerManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "platform/visual/Camera.h"

namespace kestrel {

void UITextDamage::Start() {
    if (Canvas* canvas = canvasTarget.get()) panelSize = RectTransform::Of(canvas->gameObject()).size();
    CharacterLinks& links = CharacterLinks::Of(world());
    Ref<UITextDamage> self(this);
    links.OnDamageNumber.Add([self](PlayerManager& player, std::int32_t amount) {
        if (self) self->Spawn(std::to_string(amount), self->redTextColor, player.GetPosition());
    });
    links.OnHealNumber.Add([self](PlayerManager& player, std::int32_t amount) {
        if (self) self->ReceiveHealing(amount, player.GetPosition());
    });
}

void UITextDamage::ReceiveDamage(std::int16_t damage, glm::vec3 position) {
    Spawn(std::to_string(damage), redTextColor, position);
}

void UITextDamage::ReceiveHealing(std::int32_t amount, glm::vec3 position) {
    Spawn(std::to_string(amount), greenTextColor, position);
}

glm::vec2 UITextDamage::ToPanel(glm::vec3 position) const {
    Camera* cam = Camera::Main(const_cast<World&>(world()));
    if (!cam) return glm::vec2(0.0f);
    glm::vec3 v = cam->WorldToViewportPoint(position, UISystem::Of(const_cast<World&>(world())).screenSize());
    glm::vec2 size = panelSize;
    if (size == glm::vec2(0.0f)) size = RectTransform::Of(const_cast<GameObject&>(gameObject())).size();
    // Viewport coordinates run from 0 to 1, while the anchored position is measured from the
    // panel's centre. On a 1920 by 1080 panel, (0.75, 0.5) gives 1440 - 960 = 480 across and 0 up.
    return {v.x * size.x - size.x / 2, v.y * size.y - size.y / 2};
}

Text& UITextDamage::Take() {
    // Reuses the first inactive text. When all are showing the pool grows by one, and nothing here
    // shrinks it.
    for (auto& entry : pool)
        if (Text* text = entry.get(); text && !text->gameObject().activeSelf()) return *text;
    RectTransform& rt = RectTransform::Of(gameObject()).CreateChild("TextDamage");
    rt.SetSizeDelta({200, 60});
    Text& text = rt.gameObject().AddComponent<Text>();
    // Numbers must not catch presses meant for the controls beneath them.
    text.raycastTarget = false;
    pool.emplace_back(text);
    return text;
}

Text& UITextDamage::Spawn(const std::string& value, Color color, glm::vec3 position) {
    Text& text = Take();
    text.gameObject().SetActive(true);
    // A pooled text keeps the look of its last use, so value, colour and outline are all set
    // again.
    text.SetText(value);
    text.SetColor(color);
    text.fontSize = fontSize;
    text.outlineColor = outlineColor;
    text.outlineWidth = outlineWidth;
    RectTransform& rt = text.rectTransform();
    glm::vec2 at = ToPanel(position);
    rt.SetAnchoredPosition(at);
    TweenSystem& tweens = TweenSystem::Of(world());
    // Motion and scale are tagged with different targets, so both must be cleared before the text
    // is animated again.
    tweens.KillTarget(&rt);
    tweens.KillTarget(&rt.transform());
    rt.transform().SetLocalScale(glm::vec3(kPopScale));
    tweens.Scale(rt.transform(), glm::vec3(1.0f), duration).SetEase(Ease::OutBack).SetTarget(&rt.transform());
    // With the default duration, a number starting at height 0 rises to 100 in 0.5 s, then sinks
    // to 25 over 1 s while fading, and is freed after 1.5 s.
    glm::vec2 up{at.x + random.Range(-100.0f, 100.0f), at.y + 100};
    Ref<GameObject> object = text.gameObject().ref();
    tweens.CreateSequence()
        .Append(tweens.AnchorPos(rt, up, duration))
        .Append(tweens.AnchorPosY(rt, up.y - 75, 1.0f))
        .Join(tweens.Fade(text, 0.2f, 1.0f))
        .OnComplete([object] {
            if (GameObject* o = object.get()) o->SetActive(false);
        })
        .SetTarget(&rt);
    return text;
}

int UITextDamage::ShownCount() const {
    int n = 0;
    for (const auto& entry : pool)
        if (const Text* text = entry.get(); text && text->gameObject().activeSelf()) ++n;
    return n;
}

}  // namespace kestrel
