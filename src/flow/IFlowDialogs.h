#pragma once
// How the scene flow asks the player something: a dialog with a title, a text and one or two
// buttons, or a short toast. The lobby's dialog manager answers it in the window; headless runs
// answer the dialogs FlowLinks keeps.
#include <functional>
#include <string>

namespace kestrel {

struct FlowDialog {
    std::string title;
    std::string text;
    std::string button;            // the first (or only) button's caption
    std::function<void()> action;  // runs when the first button is pressed; the dialog closes
    std::string secondButton;      // empty: a one-button dialog
    std::function<void()> secondAction;
};

class IFlowDialogs {
public:
    virtual ~IFlowDialogs() = default;
    virtual void ShowDialog(const FlowDialog& dialog) = 0;
    virtual void ShowToast(const std::string& text) = 0;
};

}  // namespace kestrel
