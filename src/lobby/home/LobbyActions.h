#pragma once
// What the lobby's buttons share: opening a screen or popup when it exists (and the "Coming
// Soon" toast while it does not), and their click events.
#include <string>
#include <string_view>

namespace kestrel {

class UIManager;
class World;

namespace LobbyActions {

// Shows the screen named `type` when the manager has it (`orthographic` picks the camera
// first); otherwise the "Coming Soon" toast. True when the screen was shown.
bool OpenScreen(World& world, UIManager* manager, const std::string& type, bool orthographic);
bool OpenPopup(World& world, UIManager* manager, const std::string& type);
// A click event to analytics, when the world has its manager.
void LogClick(World& world, std::string_view event);

}  // namespace LobbyActions

}  // namespace kestrel
