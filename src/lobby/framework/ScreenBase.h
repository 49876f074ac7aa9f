#pragma once
// Base of every full-size lobby screen. A screen stays active for the life of its scene; hidden
// it is transparent and click-through (its visibility group at opacity 0, not blocking).
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>

namespace kestrel {

class CanvasGroup;
class UIManager;

class ScreenBase : public Component {
public:
    Ref<CanvasGroup> canvasGroup;
    bool isInitiate = false;
    Ref<UIManager> manager;

    // The class name; UIManager matches templates and screens by it.
    virtual std::string GetScreenType() const;
    // Stores the manager and marks the screen initiated, once; later calls do nothing.
    virtual void OnInitiate(UIManager& owner);
    // Opacity 1 with input.
    virtual void OnShow();
    // Opacity 0 without input.
    virtual void OnHide();

    bool IsShown() const;

    void Awake() override;
};

}  // namespace kestrel
