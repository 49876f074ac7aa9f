/*
 * Gives popups a shared life cycle, from securing a visibility group in Awake to giving up the
 * object in DoClose. OnShow and OnHide change only the group's alpha and input, so a hidden popup
 * keeps its object and can be shown again.
 */
#include "lobby/framework/PopupBase.h"

#include "foundation/TypeName.h"
#include "lobby/framework/UIManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

#include <typeinfo>

namespace kestrel {

std::string PopupBase::GetPopupType() const {
    // typeid on the object yields the derived class, so subclasses get their own name without
    // overriding this.
    return ReadableTypeName(typeid(*this));
}

void PopupBase::Awake() {
    // A group assigned beforehand is kept; otherwise one is found on the object or added.
    if (!canvasGroup) {
        CanvasGroup* group = gameObject().GetComponent<CanvasGroup>();
        canvasGroup = group ? group : &gameObject().AddComponent<CanvasGroup>();
    }
}

void PopupBase::OnInit(UIManager& owner) {
    manager = owner;
}

void PopupBase::OnShow() {
    if (CanvasGroup* group = canvasGroup.get()) {
        group->SetAlpha(1);
        group->blocksRaycasts = true;
        group->interactable = true;
    }
    if (RectTransform* content = transContent.get()) {
        TweenSystem& tweens = TweenSystem::Of(world());
        tweens.KillTarget(&content->transform());
        content->transform().SetLocalScale({0.9f, 0.9f, 1});
        tweens.Scale(content->transform(), glm::vec3(1), 0.25f).SetEase(Ease::OutBack);
    }
}

void PopupBase::OnHide() {
    if (CanvasGroup* group = canvasGroup.get()) {
        group->SetAlpha(0);
        group->blocksRaycasts = false;
        group->interactable = false;
    }
}

void PopupBase::IsOverlay(bool overlay) {
    glm::vec3 p = transform().localPosition();
    transform().SetLocalPosition({p.x, p.y, overlay ? kOverlayDepth : 0.0f});
}

void PopupBase::DoClose() {
    if (OnCloseEvent) {
        auto callback = OnCloseEvent;  // the handler may replace it
        callback();
    }
    // When the pool does not take the object back, closing falls through to Destroy.
    if (pooled && world().pools().Despawn(gameObject())) return;
    world().Destroy(gameObject());
}

bool PopupBase::IsShown() const {
    const CanvasGroup* group = canvasGroup.get();
    return group && group->alpha() > 0 && gameObject().activeInHierarchy();
}

}  // namespace kestrel
