#pragma once
// What the scene flow of one World needs from the program around it: where the relay is, the
// wall clock (room names), the seed of its own draws, the dialogs, analytics and the scene hooks
// a window adds. A per-world service: FlowLinks::Of(world).
#include "flow/IFlowDialogs.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

class Scene;
class World;

class FlowLinks {
public:
    static FlowLinks& Of(World& world);

    // The realtime service; an empty host leaves the client unconnected (offline battles only).
    std::string relayHost;
    std::uint16_t relayPort = 0;
    // Appended to the application version the relay partitions clients by ("" for everyone).
    std::string appVersionSuffix;
    // Unix seconds; room names start with them.
    std::function<std::int64_t()> wallClockSeconds;
    // Seed of the flow's own draws (room name suffixes, battle keys).
    std::uint64_t seed = 1;

    // The player's dialogs; unset, dialogs are logged and kept in `openDialog` for a script.
    std::shared_ptr<IFlowDialogs> dialogs;
    std::optional<FlowDialog> openDialog;
    std::string lastDialogTitle;
    std::string lastToast;
    int dialogsShown = 0;

    // Analytics events of the flow ("CLICK_BATTLE_BUTTON"); unset, nothing is sent.
    std::function<void(std::string_view)> logEvent;

    void ShowDialog(FlowDialog dialog);
    void ShowToast(const std::string& text);
    // Presses button 0 or 1 of the open dialog (no adapter); false when there is none.
    bool PressDialog(int button = 0);
};

}  // namespace kestrel
