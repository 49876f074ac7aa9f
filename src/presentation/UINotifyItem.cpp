/*
 * Shows one notification by choosing a layout, filling its texts and growing the widget from zero
 * scale. Update then runs the duration down, and Close shrinks the widget again. It goes inactive
 * and is passed to controller only when that shrink completes, not when the time runs out.
 */
#include "presentation/UINotifyItem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "presentation/INotifyInGame.h"

namespace kestrel {

void UINotifyItem::Show(const INotifyInGame& notify) {
    gameObject().SetActive(true);
    transform().SetAsLastSibling();
    int index = notify.GetIndex();
    // An index that matches no entry hides every layout.
    for (int i = 0; i < static_cast<int>(notifyObjs.size()); ++i)
        if (GameObject* layout = notifyObjs[i].get()) layout->SetActive(i == index);
    if (index == 0) {
        if (Text* killer = txtKiller.get()) killer->SetText(RichText::Escape(notify.GetKillerName()));
        if (Text* dier = txtDier.get()) dier->SetText(RichText::Escape(notify.GetDierName()));
        if (Image* cause = imgCause.get()) {
            const std::string icon = notify.GetIcon();
            cause->sprite = icon.empty() ? defaultKillIcon : icon;
        }
    } else if (Text* content = txtNotifyContent.get()) {
        content->SetText(notify.GetContent());
    }
    duration = notify.GetDuration();
    isEnable = true;
    TweenSystem& tweens = TweenSystem::Of(world());
    // A shrink left over from an earlier Close would fight this growth and, on completing,
    // deactivate the widget that was just shown.
    tweens.KillTarget(&transform());
    transform().SetLocalScale(glm::vec3(0.0f));
    tweens.Scale(transform(), glm::vec3(1.0f), kScaleSeconds);
}

void UINotifyItem::Update() {
    if (!isEnable) return;
    duration -= world().time().deltaTime;
    if (duration <= 0) Close();
}

void UINotifyItem::Close() {
    // Update returns early from now on, so the shrink is started once and not again on each frame
    // it takes.
    isEnable = false;
    TweenSystem& tweens = TweenSystem::Of(world());
    tweens.KillTarget(&transform());
    // The widget may be destroyed while the tween runs, so the callback holds a Ref and tests it.
    Ref<UINotifyItem> self(this);
    tweens.Scale(transform(), glm::vec3(0.0f), kScaleSeconds).OnComplete([self] {
        UINotifyItem* item = self.get();
        if (!item) return;
        item->gameObject().SetActive(false);
        if (item->controller) item->controller(*item);
    });
}

}  // namespace kestrel
