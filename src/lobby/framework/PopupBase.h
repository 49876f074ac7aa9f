#pragma once
// Base of every lobby popup: shown over the screens, with an optional content panel that scales
// in when it opens. Popups do not stack or hide one another; a popup that came from the world's
// object pool goes back to it on DoClose, any other is destroyed (and the manager forgets it).
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <functional>
#include <string>

namespace kestrel {

class CanvasGroup;
class RectTransform;
class UIManager;

class PopupBase : public Component {
public:
    static constexpr float kOverlayDepth = -4500;

    Ref<CanvasGroup> canvasGroup;
    Ref<RectTransform> transContent;
    Ref<UIManager> manager;
    bool pooled = false;  // handed out by the world's object pool
    std::function<void()> OnCloseEvent;

    virtual std::string GetPopupType() const;
    virtual void OnInit(UIManager& owner);
    // Visible with input; the content panel scales from 0.9 to 1 in 0.25 s (out-back).
    virtual void OnShow();
    // Invisible without input, at once.
    virtual void OnHide();

    // In front (depth -4500) or back at depth 0; x and y stay.
    void IsOverlay(bool overlay);
    // Runs OnCloseEvent, then returns the popup to its pool or destroys it.
    void DoClose();
    bool IsShown() const;

    void Awake() override;
};

}  // namespace kestrel
