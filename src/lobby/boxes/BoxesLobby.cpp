/*
 * Hooks the boxes into a lobby by adding callbacks to its options; nothing is built until the
 * lobby runs them. One attaches the box operations to the home screen, the other registers the
 * popup's builder and listens for lobby entry, when owed box ids move from the account mirror to
 * HomeBoxes.
 */
#include "lobby/boxes/BoxesLobby.h"

#include "gameserver/UIDataMgr.h"
#include "lobby/boxes/HomeBoxes.h"
#include "lobby/boxes/PopupOpenBox.h"
#include "lobby/framework/UIManager.h"
#include "lobby/home/LobbyBuilder.h"
#include "lobby/home/LobbyLinks.h"
#include "lobby/home/ScreenHome.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace kestrel {

void BoxesLobby::Configure(LobbyOptions& options) {
    options.homeParts.push_back([](ScreenHome& home) { HomeBoxes::Attach(home); });
    options.parts.push_back([](World& world, LobbyScene& lobby) {
        World* w = &world;
        lobby.manager->AddPopupTemplate<PopupOpenBox>([w](RectTransform& container) -> PopupOpenBox& {
            // The order counts: the popup picks a model by box id minus one, so the first entry
            // serves box id 1. Without configs the list stays empty.
            std::vector<BoxType> kinds;
            UIDataMgr* mirror = LobbyLinks::Registered<UIDataMgr>(*w);
            if (mirror && mirror->boxConfigs)
                for (const BoxData& box : mirror->boxConfigs->boxDataArray)
                    kinds.push_back(static_cast<BoxType>(box.boxType));
            return PopupOpenBox::Build(container, kinds);
        });
        // Boxes owed from before (an opening that failed) are opened once the home screen is up.
        Ref<UIManager> manager(lobby.manager);
        lobby.manager->onLobbyEntry.Add([w, manager] {
            UIDataMgr* mirror = LobbyLinks::Registered<UIDataMgr>(*w);
            ScreenHome* home = manager ? manager->GetScreen<ScreenHome>() : nullptr;
            HomeBoxes* boxes = home ? home->gameObject().GetComponent<HomeBoxes>() : nullptr;
            if (!mirror || !boxes || mirror->pendingBoxes.empty()) return;
            std::vector<int> owed(mirror->pendingBoxes.begin(), mirror->pendingBoxes.end());
            // Cleared before the requests start, so entering the lobby again meanwhile does not
            // ask for the same boxes twice.
            mirror->pendingBoxes.clear();
            boxes->OpenOwedBoxes(std::move(owed));
        });
    });
}

}  // namespace kestrel
