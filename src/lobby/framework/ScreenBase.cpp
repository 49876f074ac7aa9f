/*
 * Shows and hides a screen through its CanvasGroup alone, while its object stays active. UIManager
 * calls OnInitiate once after building a screen, then OnShow and OnHide as screens change.
 */
#include "lobby/framework/ScreenBase.h"

#include "foundation/TypeName.h"
#include "lobby/framework/UIManager.h"
#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"

#include <typeinfo>

namespace kestrel {

namespace {
void SetGroup(CanvasGroup* group, bool visible) {
    if (!group) return;
    group->SetAlpha(visible ? 1.0f : 0.0f);
    group->blocksRaycasts = visible;
    group->interactable = visible;
}
}  // namespace

std::string ScreenBase::GetScreenType() const {
    return ReadableTypeName(typeid(*this));
}

void ScreenBase::Awake() {
    // Keeps an assigned group, or else finds or adds one, since without a group showing and hiding
    // would do nothing.
    if (!canvasGroup) {
        CanvasGroup* group = gameObject().GetComponent<CanvasGroup>();
        canvasGroup = group ? group : &gameObject().AddComponent<CanvasGroup>();
    }
}

void ScreenBase::OnInitiate(UIManager& owner) {
    if (isInitiate) return;
    manager = owner;
    isInitiate = true;
}

void ScreenBase::OnShow() {
    SetGroup(canvasGroup.get(), true);
}

void ScreenBase::OnHide() {
    SetGroup(canvasGroup.get(), false);
}

bool ScreenBase::IsShown() const {
    const CanvasGroup* group = canvasGroup.get();
    // Both opacity and raycast blocking are required, matching what SetGroup sets together.
    return group && group->alpha() > 0 && group->blocksRaycasts;
}

}  // namespace kestrel
