#pragma once
// The lobby as the scene flow's "MenuScene": the lobby of LobbyBuilder with the flow's
// matchmaking button on the home screen, entered when the loading that brought it completes;
// and the flow's dialogs shown by the lobby's dialog manager.
#include "character/HeroTemplateConfig.h"
#include "lobby/home/LobbyBuilder.h"

#include <functional>
#include <vector>

namespace kestrel {

class Scene;
class World;

class LobbyMenu {
public:
    // Adds the lobby's screens of other libraries to the options (their parts).
    using Configure = std::function<void(LobbyOptions&)>;
    // The flow's buildMenu hook for these heroes' models.
    static std::function<void(World&, Scene&)> Builder(std::vector<HeroTemplateConfig> heroes,
                                                       Configure configure = {});
    // Builds the lobby into the active scene and subscribes its entry to the loading screen.
    static void Build(World& world, const std::vector<HeroTemplateConfig>& heroes,
                      const Configure& configure = {});
    // The flow's dialogs and toasts go to the lobby's dialog manager from now on.
    static void UseLobbyDialogs(World& world);
};

}  // namespace kestrel
