/*
 * Registers the shop's two UI templates with the manager and returns the world's purchaser.
 */
#include "lobby/shop/ShopLobby.h"

#include "lobby/framework/UIManager.h"
#include "lobby/shop/IapPurchaser.h"
#include "lobby/shop/PopupMoreGems.h"
#include "lobby/shop/ScreenShop.h"
#include "platform/core/World.h"

namespace kestrel {

IapPurchaser& AddShop(World& world, UIManager& manager) {
    manager.AddScreenTemplate<ScreenShop>(
        [](RectTransform& c) -> ScreenShop& { return ScreenShop::Build(c); });
    manager.AddPopupTemplate<PopupMoreGems>(
        [](RectTransform& c) -> PopupMoreGems& { return PopupMoreGems::Build(c); });
    // A purchaser already being destroyed counts as absent, so the caller gets a new one rather
    // than a reference about to die.
    Component* c = world.SingletonSlot(typeid(IapPurchaser)).get();
    if (c && !c->destroying()) return *static_cast<IapPurchaser*>(c);
    return world.CreateObject("IapPurchaser").AddComponent<IapPurchaser>();
}

}  // namespace kestrel
