/*
 * Sends dialogs and toasts to the adapter when one is set. Without one, the newest dialog waits in
 * openDialog until PressDialog runs its button.
 */
#include "flow/FlowLinks.h"

#include "platform/base/Log.h"
#include "platform/core/World.h"

namespace kestrel {

FlowLinks& FlowLinks::Of(World& world) {
    return world.GetOrAddService<FlowLinks>();
}

void FlowLinks::ShowDialog(FlowDialog dialog) {
    ++dialogsShown;
    lastDialogTitle = dialog.title;
    Log::Warning("Dialog \"{0}\": {1} [{2}]", dialog.title, dialog.text, dialog.button);
    if (dialogs) {
        dialogs->ShowDialog(dialog);
        return;
    }
    openDialog = std::move(dialog);
}

void FlowLinks::ShowToast(const std::string& text) {
    lastToast = text;
    Log::Info("Toast: {0}", text);
    if (dialogs) dialogs->ShowToast(text);
}

bool FlowLinks::PressDialog(int button) {
    if (!openDialog || (button != 0 && openDialog->secondButton.empty())) return false;
    // Taken out and cleared before the action runs, so an action that shows another dialog does
    // not have it wiped by this reset.
    FlowDialog dialog = std::move(*openDialog);
    openDialog.reset();
    const auto& action = button == 0 ? dialog.action : dialog.secondAction;
    if (action) action();
    return true;
}

}  // namespace kestrel
