/*
 * Hands pending notifications to free widgets and drives two full-screen overlays. Start puts the
 * live widgets into queueItems, Update pairs the fronts of the two queues, and a widget's
 * controller callback puts it back in line when it is done. Each overlay keeps its own tween,
 * which is killed before a new effect starts so that two tweens don't write the same alpha.
 */
#include "presentation/UIGameNotify.h"

#include "character/CharacterLinks.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Image.h"
#include "presentation/INotifyInGame.h"
#include "presentation/UINotifyItem.h"

#include <algorithm>

namespace kestrel {

void UIGameNotify::Start() {
    queueItems.clear();
    for (auto& item : objItems) {
        UINotifyItem* widget = item.get();
        if (!widget) continue;
        widget->gameObject().SetActive(false);
        widget->controller = [self = Ref<UIGameNotify>(this)](UINotifyItem& done) {
            if (self) self->queueItems.emplace_back(done);
        };
        queueItems.push_back(item);
    }
    SetOverlayClear();
    // The overlay covers the screen even at alpha 0, so it must not catch touches meant for the
    // controls beneath.
    if (Image* overlay = imgWarmingBlood.get()) overlay->raycastTarget = false;
    if (Image* overlay = imgHurtFlash.get()) {
        overlay->raycastTarget = false;
        overlay->SetColor(Color{1, 1, 1, 0});
    }
    CharacterLinks::Of(world()).OnZoneWarning.Add([self = Ref<UIGameNotify>(this)](PlayerManager&) {
        if (self) self->WarmingBlood();
    });
}

void UIGameNotify::PushNotify(std::shared_ptr<INotifyInGame> notify) {
    if (notify) queueNotifies.push_back(std::move(notify));
}

void UIGameNotify::Update() {
    while (!queueNotifies.empty() && !queueItems.empty()) {
        Ref<UINotifyItem> item = queueItems.front();
        queueItems.pop_front();
        UINotifyItem* widget = item.get();
        // A widget that no longer exists is dropped before a notification is taken, so the
        // notification stays in front for the next widget.
        if (!widget) continue;
        std::shared_ptr<INotifyInGame> notify = queueNotifies.front();
        queueNotifies.pop_front();
        widget->Show(*notify);
        ++index;
    }
}

int UIGameNotify::ShownCount() const {
    int n = 0;
    for (const auto& item : objItems)
        if (const UINotifyItem* widget = item.get(); widget && widget->gameObject().activeSelf()) ++n;
    return n;
}

void UIGameNotify::SetOverlayClear() {
    if (Image* overlay = imgWarmingBlood.get()) overlay->SetColor(Color{1, 1, 1, 0});
}

void UIGameNotify::HurtFlash(float strength) {
    Image* overlay = imgHurtFlash.get();
    if (!overlay) return;
    hurt_.Kill();
    // A strength of 0.2 gives 0.75; from 0.275 up the alpha stays at the 0.9 cap.
    const float alpha = std::clamp(0.35f + 2.0f * strength, 0.35f, 0.9f);
    // Taking the larger alpha keeps a light hit from dimming the flash of a heavy one that is
    // still fading.
    overlay->SetColor(Color{0.85f, 0.05f, 0.05f, std::max(alpha, overlay->color().a)});
    hurt_ = TweenSystem::Of(world()).Fade(*overlay, 0.0f, kHurtSeconds);
}

void UIGameNotify::WarmingBlood() {
    Image* overlay = imgWarmingBlood.get();
    if (!overlay) return;
    flash_.Kill();
    // A flash cut short leaves a partial alpha, and the new pulse would swing from there instead
    // of from clear.
    SetOverlayClear();
    Ref<UIGameNotify> self(this);
    // Six half cycles of 0.2 s make three pulses in 1.2 s. The even count ends on the clear side.
    flash_ = TweenSystem::Of(world())
                 .Fade(*overlay, 1.0f, kFlashHalfSeconds)
                 .SetLoops(kFlashHalfCycles, LoopType::Yoyo)
                 .OnComplete([self] {
                     if (self) self->SetOverlayClear();
                 });
}

}  // namespace kestrel
