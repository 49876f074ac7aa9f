#pragma once
// A pressable element: onClick runs when a pointer goes down and up on it while it is
// interactable (its own flag, enabled, and every visibility group above it interactable).
// It needs a graphic on it or below it to be hit. pressed() and hovered() are for drawing;
// greyOut is a drawing flag only and does not stop clicks.
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerEnterHandler.h"
#include "platform/ui/IPointerExitHandler.h"
#include "platform/ui/IPointerUpHandler.h"

#include <set>

namespace kestrel {

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler {
public:
    Event<> onClick;
    bool interactable = true;
    bool greyOut = false;

    bool IsInteractable() const;
    // A pointer went down on it and has not come up yet.
    bool pressed() const { return !pressing_.empty(); }
    // A pointer is over it.
    bool hovered() const { return !hovering_.empty(); }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnDisable() override;

private:
    std::set<int> pressing_;
    std::set<int> hovering_;
};

}  // namespace kestrel
