/*
 * Tells the player that gems are short and shows four gem packs with their amounts and prices.
 * Build creates empty cards, and OnInit fills them from the shop configs and the purchaser's store
 * prices. The buy buttons do not start a purchase themselves: each closes the popup and leads to
 * the gem section of the shop screen.
 */
#include "lobby/shop/PopupMoreGems.h"

#include "data/ShopConfigs.h"
#include "gameserver/UIDataMgr.h"
#include "lobby/framework/UIManager.h"
#include "lobby/shop/IapPurchaser.h"
#include "lobby/shop/ScreenShop.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"

namespace kestrel {

PopupMoreGems& PopupMoreGems::Build(RectTransform& container) {
    using namespace UIKit;
    RectTransform& root = Stretch(container, "PopupMoreGems");
    AddImage(Stretch(root, "Shade"), Color{0, 0, 0, 0.6f});
    RectTransform& panel = Child(root, "Content", {0.5f, 0.5f}, {0, 0}, {900, 420});
    AddImage(panel, Color{0.12f, 0.16f, 0.28f, 1});
    AddText(Child(panel, "Title", {0.5f, 1}, {0, -16}, {800, 50}), "Not enough gems", 38,
            Color{1, 0.86f, 0.2f, 1});
    PopupMoreGems& popup = root.gameObject().AddComponent<PopupMoreGems>();
    popup.transContent = panel;
    popup.btnClose = AddButton(Child(panel, "BtnClose", {1, 1}, {-10, -10}, {60, 60}), "X",
                               Color{0.6f, 0.2f, 0.2f, 1}, 30);
    // The cards start at 30, 245, 460 and 675. The last one, 195 wide, ends at 870 and leaves 30
    // in the 900 wide panel.
    for (int i = 0; i < 4; ++i) {
        RectTransform& rt =
            Child(panel, "Item" + std::to_string(i), {0, 0.5f}, {30 + i * 215.0f, -20}, {195, 240});
        AddImage(rt, Color{0.2f, 0.26f, 0.42f, 1});
        Item item;
        // The position is also the id under which OnInit looks the pack up in the shop configs.
        item.id = i;
        item.tmpGem = AddText(Child(rt, "Gem", {0.5f, 1}, {0, -20}, {180, 50}), "", 34);
        RectTransform& buy = Child(rt, "BtnBuy", {0.5f, 0}, {0, 14}, {170, 56});
        item.btnBuy = AddButton(buy, "", Color{0.22f, 0.62f, 0.32f, 1}, 26);
        // The price is the buy button's own caption, so it can be fetched only after AddButton has
        // made it.
        item.tmpPrice = Ref<Text>(buy.gameObject().GetComponentInChildren<Text>());
        popup.moreGemsItems.push_back(item);
    }
    return popup;
}

void PopupMoreGems::OnInit(UIManager& owner) {
    PopupBase::OnInit(owner);
    Component* c = world().SingletonSlot(typeid(UIDataMgr)).get();
    auto* mirror = static_cast<UIDataMgr*>(c);
    Component* s = world().SingletonSlot(typeid(IapPurchaser)).get();
    auto* store = static_cast<IapPurchaser*>(s);
    for (Item& item : moreGemsItems) {
        // Without the mirror or its configs the card falls back to a default pack instead of
        // failing.
        ShopGemItemData pack = mirror && mirror->shopConfigs
                                   ? mirror->shopConfigs->GetShopGemItemData(item.id)
                                   : ShopGemItemData{};
        if (item.tmpGem) item.tmpGem->SetText(std::to_string(pack.gem));
        // The price is read once here and is "0" when there is no purchaser or its store is not
        // ready.
        if (item.tmpPrice)
            item.tmpPrice->SetText(
                store ? store->GetPurchasePrice(static_cast<IapProductId>(pack.iapProductId)) : "0");
    }
    Ref<PopupMoreGems> self(this);
    if (btnClose)
        btnClose->onClick.Add([self] {
            if (self && self->manager) self->manager->HidePopup<PopupMoreGems>();
        });
    // All cards share one handler, so the chosen pack is not passed on to the shop.
    for (Item& item : moreGemsItems)
        if (item.btnBuy)
            item.btnBuy->onClick.Add([self] {
                if (self) self->ShowGems();
            });
}

void PopupMoreGems::OnShow() {
    PopupBase::OnShow();
}

// The manager is taken into a local first, so nothing after HidePopup touches this popup's
// members.
void PopupMoreGems::ShowGems() {
    UIManager* m = manager.get();
    if (!m) return;
    m->HidePopup<PopupMoreGems>();
    m->ShowOrthographicCamera();
    // ShowScreen may return null, in which case the gem section is not opened.
    if (ScreenShop* shop = m->ShowScreen<ScreenShop>()) shop->ShowGems();
}

}  // namespace kestrel
