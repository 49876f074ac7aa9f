#pragma once
// Links from one World's scene flow to the program that runs it: the relay address, a clock
// that names new rooms, a seed for the flow's random draws, dialogs, analytics, and the hooks a
// window adds to scenes. A per-world service: FlowLinks::Of(world).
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
    // Seed of the flow's own draws (room name suffixes).
    std::uint64_t seed = 1;
    // Draws that must differ between runs with the same seed: the battle results' request keys,
    // which the backend keeps per account for good. Unset, the system's random device.
    std::function<std::uint64_t()> entropy;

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
