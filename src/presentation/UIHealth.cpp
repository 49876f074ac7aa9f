/*
 * Binds a floating bar to one character and keeps its fills, icon, toast and position up to date.
 * Initiate comes first: it sets the maximum health, the followed object and the looks.
 * UpdateHealthUI then moves the main fill at once and leaves the second fill to a delayed routine,
 * while Update runs the cooldown. LateUpdate projects the character into the panel through Place,
 * which the bar manager also calls after changing nudge.
 */
#include "presentation/UIHealth.h"

#include "character/PlayerManager.h"
#include "foundation/GameDataMgr.h"
#include "foundation/ImageConfigs.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "platform/visual/Camera.h"

#include <algorithm>

namespace kestrel {

namespace {

// Null when the world has no GameDataMgr or it holds no image configs, so callers must check.
ImageConfigs* Images(World& world) {
    auto* data = world.FindObjectOfType<GameDataMgr>(true);
    return data ? data->imageConfigs.get() : nullptr;
}

}  // namespace

void UIHealth::Initiate(PlayerManager& player) {
    playerMgr = player;
    objectToFollow = player.gameObject();
    isMine = player.IsMineNotBot();
    // The health at this moment becomes the maximum and both fills start full, so the character
    // should be at full health when it is bound.
    maxHp = currentHp = player.Health();
    if (Image* fill = imgFillHp.get()) fill->SetFillAmount(1);
    if (Image* fill = imgFillHpAfter.get()) fill->SetFillAmount(1);
    if (Text* text = txtHealth.get()) text->SetText(std::to_string(currentHp));
    // Escaping makes markup typed into a name show as plain characters instead of styling the
    // text.
    if (Text* text = txtDisplayName.get()) text->SetText(RichText::Escape(player.info.displayName));
    // The local player's own bar skips this, so it stays on screen while the hero is invisible to
    // others.
    if (!isMine) {
        player.OnInvisibleEvent.Add([self = Ref<UIHealth>(this)](bool invisible) {
            if (self) self->IsVisible(!invisible);
        });
    }
    if (GameObject* cooldown = objCooldownSkill.get()) cooldown->SetActive(false);

    // Lines from an earlier call are destroyed first, or binding again would stack a second set on
    // the bar.
    for (auto& line : dividers_)
        if (GameObject* object = line.get()) ::kestrel::Destroy(*object);
    dividers_.clear();
    // Whole division: 1000 health gives 3 lines, at 300, 600 and 900. With exactly 900 the third
    // line falls on the bar's right end.
    int lines = maxHp > 0 ? maxHp / HP_PER_LINE : 0;
    RectTransform* holder = linesParent.get();
    if (holder && lineTemplate) {
        float width = holder->size().x;
        for (int k = 1; k <= lines; ++k) {
            RectTransform& line = lineTemplate(*holder);
            // The line's share of the bar, moved below to count from its centre: 300 of 1000 on a
            // bar 200 wide gives 0.3, so x is -40.
            float at = static_cast<float>(k * HP_PER_LINE) / static_cast<float>(maxHp);
            line.SetAnchoredPosition({(at - 0.5f) * width, 0});
            dividers_.push_back(line.gameObject().ref());
        }
    } else {
        // No line holder in this bar: remember the count only.
        for (int k = 1; k <= lines; ++k) dividers_.emplace_back();
    }

    if (Text* text = txtLevel.get()) text->SetText(std::to_string(player.info.heroLevel));
    // The flag is drawn from the bar's own generator: the world's belongs to the battle, which
    // must play the same with or without bars on screen.
    if (ImageConfigs* images = Images(world())) {
        // Seeded from the player's id, so the same player draws the same flag each time from the
        // same flag list.
        Random flags(0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(player.PlayerId));
        if (Image* flag = imgFlag.get()) flag->sprite = images->GetRandFlag(flags).key;
    }
    if (Image* fill = imgFillHp.get()) fill->SetColor(isMine ? mineColor : otherColor);
    InitImages(isMine);
}

// Health below zero counts as 0, and a maximum of 0 gives an empty fill instead of a division by
// zero.
void UIHealth::UpdateHealthUI(std::int32_t health) {
    currentHp = std::max(0, health);
    if (Text* text = txtHealth.get()) text->SetText(std::to_string(currentHp));
    if (Image* fill = imgFillHp.get())
        fill->SetFillAmount(maxHp > 0 ? static_cast<float>(currentHp) / maxHp : 0.0f);
    // Each change restarts the wait, so under quick hits the trailing fill holds still until
    // kTrailDelay passes without another one.
    if (trailing_) StopRoutine(trailing_);
    trailing_ = StartRoutine(Trailing());
}

// After damage the trailing fill sinks frame by frame until it drops just under the main fill.
// After healing it is the lower of the two and jumps up to the main fill instead.
Routine UIHealth::Trailing() {
    co_await WaitSeconds(kTrailDelay);
    Image* main = imgFillHp.get();
    Image* after = imgFillHpAfter.get();
    if (!main || !after) co_return;
    if (after->fillAmount() > main->fillAmount()) {
        while (after->fillAmount() >= main->fillAmount() && after->fillAmount() > 0) {
            after->SetFillAmount(after->fillAmount() - 0.5f * world().time().fixedDeltaTime);
            co_await NextFrame{};
            // The images may be destroyed while the routine is suspended, so both pointers are
            // fetched again after each wait.
            main = imgFillHp.get();
            after = imgFillHpAfter.get();
            if (!main || !after) co_return;
        }
    } else {
        after->SetFillAmount(main->fillAmount());
    }
}

// The full length is kept beside the time left because the fill is their ratio: 2 s left of 8
// shows a quarter.
void UIHealth::SetCooldown(float seconds) {
    timeCooldown = seconds;
    timer = seconds;
}

void UIHealth::Update() {
    // The frame that brings the timer to 0 still runs to the end, emptying the fill and hiding the
    // object; later frames stop here.
    if (timer <= 0) return;
    timer = std::max(0.0f, timer - world().time().deltaTime);
    if (Image* fill = imgFillCooldownPSkill.get())
        fill->SetFillAmount(timeCooldown > 0 ? timer / timeCooldown : 0.0f);
    if (GameObject* cooldown = objCooldownSkill.get()) cooldown->SetActive(timer > 0);
}

void UIHealth::TakeWeaponIcon(const Sprite& sprite) {
    Image* icon = imgWeaponIcon.get();
    if (!icon) return;
    icon->sprite = sprite.key;
    Transform& t = icon->transform();
    TweenSystem& tweens = TweenSystem::Of(world());
    // The sequence below is tagged with this transform, so this ends the one from an earlier
    // pick-up, which would otherwise shrink the new icon too soon.
    tweens.KillTarget(&t);
    t.SetLocalScale(glm::vec3(0.0f));
    tweens.CreateSequence()
        .Append(tweens.Scale(t, glm::vec3(1.0f), 0.3f))
        .AppendInterval(1.0f)
        .Append(tweens.Scale(t, glm::vec3(0.0f), 0.15f))
        .SetTarget(&t);
}

void UIHealth::UIToast(const std::string& text) {
    Text* toast = txtToast.get();
    if (!toast) return;
    toast->SetText(text);
    // The previous toast faded the text to alpha 0, so it has to be made opaque again.
    toast->SetColor(toast->color().WithAlpha(1));
    RectTransform& rt = rectToast ? *rectToast.get() : toast->rectTransform();
    TweenSystem& tweens = TweenSystem::Of(world());
    // Both targets are cleared, the moving rectangle and the fading text, so that nothing from an
    // earlier toast moves or fades this one.
    tweens.KillTarget(&rt);
    tweens.KillTarget(toast);
    rt.SetAnchoredPosition({0, -300});
    tweens.CreateSequence()
        .Append(tweens.AnchorPosY(rt, -200.0f, 0.75f))
        .Append(tweens.Fade(*toast, 0.0f, 0.15f))
        .SetTarget(&rt);
}

// Changes the alpha alone: the object stays active, so its cooldown and position keep updating
// while it is hidden.
void UIHealth::IsVisible(bool visible) {
    if (CanvasGroup* group = canvasGroup.get()) group->SetAlpha(visible ? 1.0f : 0.0f);
    Log::Info("Health bar of {0} visible: {1}", gameObject().name, visible);
}

bool UIHealth::Visible() const {
    const CanvasGroup* group = canvasGroup.get();
    // Without a canvas group the bar can't be faded out, so it counts as visible.
    return !group || group->alpha() > 0;
}

void UIHealth::InitImages(bool mine) {
    ImageConfigs* images = Images(world());
    if (!images) {
        Log::Error("Missing health images of {0}", mine ? "the local player" : "another player");
        return;
    }
    auto sprites = images->GetHealthImages(mine);
    auto set = [&](Ref<Image>& image, ImageType type) {
        auto it = sprites.find(type);
        // A missing sprite is logged and leaves that image as it was; the remaining images are
        // still set.
        if (it == sprites.end()) {
            Log::Error("Missing health image :{0}", static_cast<int>(type));
            return;
        }
        if (Image* target = image.get()) target->sprite = it->second.key;
    };
    set(imgHealthBg, ImageType::ui_health_bg);
    set(imgFillHp, ImageType::ui_fill_health);
    set(imgFillHpAfter, ImageType::ui_fill_health_after);
    set(imgLevelBg, ImageType::ui_level_bg);
}

void UIHealth::LateUpdate() {
    Place();
    // The local hero's bar is drawn over the others' when they overlap.
    Transform& t = transform();
    // The index is compared first so that the hierarchy is reordered only when another bar has
    // come to lie on top.
    if (isMine && t.parent() && t.GetSiblingIndex() != t.parent()->childCount() - 1) t.SetAsLastSibling();
}

void UIHealth::Place() {
    GameObject* target = objectToFollow.get();
    RectTransform* bar = healthBar ? healthBar.get() : &RectTransform::Of(gameObject());
    Camera* cam = Camera::Main(world());
    if (!target || !cam) return;
    glm::vec2 screen = UISystem::Of(world()).screenSize();
    glm::vec3 v = cam->WorldToViewportPoint(target->transform().position(), screen);
    glm::vec2 size = healthBarPanel ? healthBarPanel->size() : panelSize;
    // Viewport shares run from 0 to 1, while the anchor counts from the panel's centre: 0.75
    // across a panel 1000 wide gives 250. OFFER_Y then lifts the bar above the projected point.
    anchorPosition = {v.x * size.x - size.x / 2, v.y * size.y - size.y / 2 + OFFER_Y};
    // The nudge stays out of anchorPosition, so the manager can lay bars out from their true
    // places.
    bar->SetAnchoredPosition(anchorPosition + nudge);
}

void UIHealth::SetCrowded(bool crowded) {
    // The scale below is multiplied, not set, so repeating the same state would shrink or grow the
    // bar again.
    if (crowded == crowded_) return;
    crowded_ = crowded;
    auto show = [&](auto& ref) {
        if (auto* part = ref.get()) part->gameObject().SetActive(!crowded);
    };
    show(txtDisplayName);
    show(imgFlag);
    show(imgLevelBg);
    show(linesParent);
    // Working by factor keeps the base scale the manager gave: 0.65 becomes 0.52 in a crowd and
    // returns to 0.65 after it.
    const float factor = crowded ? kCrowdedScale : 1.0f / kCrowdedScale;
    Transform& t = healthBar ? healthBar->transform() : transform();
    t.SetLocalScale(t.localScale() * glm::vec3(factor, factor, 1));
}

}  // namespace kestrel
