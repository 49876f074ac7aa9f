#pragma once
// One tab's button. A click raises OnClickHandle with the button, then selects it; a selected
// tab's button takes no clicks (so clicking the open tab does nothing).
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <cstdint>

namespace kestrel {

class Button;

class UITabButton : public Component {
public:
    std::uint8_t tabId = 0;
    Ref<Button> button;
    Event<UITabButton&> OnClickHandle;

    virtual void IsSelected(bool selected);
    bool selected() const { return selected_; }
    // What a press of the button does.
    void Click();

    void Awake() override;

private:
    bool selected_ = false;
};

}  // namespace kestrel
