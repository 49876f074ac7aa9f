/*
 * Passes the scene flow's dialogs and toasts on to this world's dialog manager, which is looked up
 * at each call instead of being kept.
 */
#include "lobby/home/LobbyFlowDialogs.h"

#include "lobby/framework/DialogManager.h"

namespace kestrel {

void LobbyFlowDialogs::ShowDialog(const FlowDialog& dialog) {
    DialogManager& dialogs = DialogManager::Ensure(world_);
    // The second caption decides the form: when it is empty, secondAction is ignored. The "OK"
    // fallback belongs to the one-button form; two captions are passed as they are.
    if (dialog.secondButton.empty()) {
        dialogs.OnShow(dialog.title, dialog.text, dialog.action)
            .EditButtonName(dialog.button.empty() ? "OK" : dialog.button);
    } else {
        dialogs.OnShow(dialog.title, dialog.text, dialog.action, dialog.secondAction)
            .EditButtonName(dialog.button, dialog.secondButton);
    }
}

void LobbyFlowDialogs::ShowToast(const std::string& text) {
    DialogManager::Ensure(world_).Toast(text);
}

}  // namespace kestrel
