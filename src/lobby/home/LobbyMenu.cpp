/*
 * Builds the lobby for the scene flow and settles when it is entered. Build first sends the flow's
 * dialogs to the lobby, then gathers the options, assembles the scene and ties EnterLobby to the
 * end of loading, or calls it directly when there is no loading manager.
 */
#include "lobby/home/LobbyMenu.h"

#include "flow/FlowLinks.h"
#include "flow/LoadingMgr.h"
#include "flow/UIButtonBattle.h"
#include "lobby/framework/DialogManager.h"
#include "lobby/framework/UIManager.h"
#include "lobby/home/LobbyBuilder.h"
#include "lobby/home/LobbyFlowDialogs.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace kestrel {

std::function<void(World&, Scene&)> LobbyMenu::Builder(std::vector<HeroTemplateConfig> heroes,
                                                       Configure configure) {
    // The hook owns its heroes and its configure function, and Build takes both by const
    // reference, so the hook can be called again for another visit to the menu.
    return [heroes = std::move(heroes), configure = std::move(configure)](World& world, Scene&) {
        Build(world, heroes, configure);
    };
}

void LobbyMenu::Build(World& world, const std::vector<HeroTemplateConfig>& heroes,
                      const Configure& configure) {
    UseLobbyDialogs(world);
    LobbyOptions options;
    if (configure) configure(options);
    // Set after configure has run, so the flow's button replaces one that configure may have
    // chosen; the parts it added are kept.
    options.battleButton = [](RectTransform& battleArea) -> Button* {
        UIButtonBattle& battle = UIButtonBattle::Build(battleArea);
        return battle.btnBattle.get();
    };
    LobbyScene lobby = LobbyBuilder::Build(world, heroes, std::move(options));
    // Loading can complete after this lobby is gone; the handler then finds an empty Ref and does
    // nothing.
    Ref<UIManager> manager(lobby.manager);
    if (LoadingMgr* loading = LoadingMgr::Of(world)) {
        loading->OnCompleteLoading.Add([manager] {
            if (manager) manager->EnterLobby();
        });
    } else {
        // No loading screen brought the lobby (a test, a tool): enter it at once.
        lobby.manager->EnterLobby();
    }
}

void LobbyMenu::UseLobbyDialogs(World& world) {
    FlowLinks& links = FlowLinks::Of(world);
    // The cast also gives null when no dialogs are set, so both an empty slot and another kind are
    // replaced, while an existing LobbyFlowDialogs stays.
    if (!std::dynamic_pointer_cast<LobbyFlowDialogs>(links.dialogs))
        links.dialogs = std::make_shared<LobbyFlowDialogs>(world);
    DialogManager::Ensure(world);
}

}  // namespace kestrel
