/*
 * Tracks by pointer id which pointers press or hover a button, and passes a click to onClick only
 * if the button is interactable at that moment.
 */
#include "platform/ui/Button.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace kestrel {

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::InteractableOf(gameObject());
}

void Button::OnPointerDown(PointerEventData& eventData) {
    if (IsInteractable()) pressing_.insert(eventData.pointerId);
}

// Skips the interactable check, so a press still ends if the button was switched off midway.
void Button::OnPointerUp(PointerEventData& eventData) { pressing_.erase(eventData.pointerId); }

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerEnter(PointerEventData& eventData) { hovering_.insert(eventData.pointerId); }

void Button::OnPointerExit(PointerEventData& eventData) { hovering_.erase(eventData.pointerId); }

void Button::OnDisable() {
    pressing_.clear();
    hovering_.clear();
}

}  // namespace kestrel
