#pragma once
// The scene flow's dialogs and toasts shown by the lobby's dialog manager.
#include "flow/IFlowDialogs.h"

namespace kestrel {

class World;

class LobbyFlowDialogs : public IFlowDialogs {
public:
    explicit LobbyFlowDialogs(World& world) : world_(world) {}
    // One button: OnShow(title, text, action) with the button's caption; two: OnShow with both
    // actions and both captions.
    void ShowDialog(const FlowDialog& dialog) override;
    void ShowToast(const std::string& text) override;

private:
    World& world_;
};

}  // namespace kestrel
