/*
 * Turns a script's words into calls on the shop screen, the store purchaser and the settings
 * popup. An action looks up what it needs in the world when it runs, refuses bad arguments before
 * it opens a screen, and sees that its Reply reaches whoever learns the outcome. Coin and box
 * purchases hand the Reply to the screen. Gem purchases and the wait for unfinished ones subscribe
 * to the purchaser's two events instead, and unsubscribe once they have their answer.
 */
#include "lobby/shop/ShopScriptActions.h"

#include "data/ShopConfigs.h"
#include "gameserver/UIDataMgr.h"
#include "lobby/framework/UIManager.h"
#include "lobby/settings/PopupSettings.h"
#include "lobby/shop/IapPurchaser.h"
#include "lobby/shop/ScreenShop.h"
#include "platform/core/World.h"

#include <charconv>
#include <memory>
#include <optional>

namespace kestrel {

namespace {
// The live singleton of type T, or null when its slot is empty or its component is being
// destroyed. The cast relies on the slot for T holding a T.
template <class T>
T* Registered(World& world) {
    Component* c = world.SingletonSlot(typeid(T)).get();
    return c && !c->destroying() ? static_cast<T*>(c) : nullptr;
}

nlohmann::json Error(std::string text) {
    return nlohmann::json{{"error", std::move(text)}};
}

// True only if the whole argument is one integer that fits an int: "12" gives 12, while "12x", "",
// " 12" and "+12" fail. On failure `out` may still have been written (12 for "12x"), so callers
// must not use it then.
bool IntArg(const ShopScriptActions::Args& args, std::size_t i, int& out) {
    if (i >= args.size()) return false;
    const std::string& a = args[i];
    auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), out);
    return ec == std::errc() && end == a.data() + a.size();
}

// The shop on screen, as the home screen's button opens it.
ScreenShop* OpenShop(World& world) {
    UIManager* manager = Registered<UIManager>(world);
    if (!manager) return nullptr;
    manager->ShowOrthographicCamera();
    return manager->ShowScreen<ScreenShop>();
}

// Wraps a reply so that only the first call gets through. Copies of the returned function share
// one flag through the shared_ptr, so it holds across several event handlers. The flag is set
// before the reply runs, so a call made from inside the reply is dropped too.
ShopScriptActions::Reply Once(ShopScriptActions::Reply reply) {
    auto done = std::make_shared<bool>(false);
    return [done, reply = std::move(reply)](bool ok, nlohmann::json answer) {
        if (*done) return;
        *done = true;
        if (reply) reply(ok, std::move(answer));
    };
}
}  // namespace

void ShopScriptActions::BuyCoins(World& world, const Args& args, Reply reply) {
    int pack = 0;
    if (!IntArg(args, 0, pack)) return reply(false, Error("PACK: a coin pack id"));
    UIDataMgr* mirror = Registered<UIDataMgr>(world);
    const ShopCoinItemData record =
        mirror && mirror->shopConfigs ? mirror->shopConfigs->GetShopCoinItemData(pack) : ShopCoinItemData{};
    // A record whose id differs from the one asked for means the pack was not found. A pack that
    // gives no coins is refused as well.
    if (record.packId != pack || record.coin == 0) return reply(false, Error("no coin pack " + args[0]));
    ScreenShop* shop = OpenShop(world);
    if (!shop) return reply(false, Error("the lobby has no shop"));
    // The coin section is shown first, then the purchase is asked for. A false result means the
    // screen did not take the purchase on, so the refusal is answered here with the price;
    // otherwise the answer is left to the screen.
    shop->ShowCoins();
    if (!shop->BuyCoinPack(pack, record.gem, reply))
        reply(false, {{"error", "not enough gems"}, {"price", record.gem}});
}

void ShopScriptActions::BuyBox(World& world, const Args& args, Reply reply) {
    int box = 0;
    if (!IntArg(args, 0, box)) return reply(false, Error("ID: a box id"));
    UIDataMgr* mirror = Registered<UIDataMgr>(world);
    const ShopBoxItemData record =
        mirror && mirror->shopConfigs ? mirror->shopConfigs->GetShopBoxItemData(box) : ShopBoxItemData{};
    // Id 0 is refused whatever the lookup gives back.
    if (record.boxId != box || box == 0) return reply(false, Error("the shop sells no box " + args[0]));
    ScreenShop* shop = OpenShop(world);
    if (!shop) return reply(false, Error("the lobby has no shop"));
    shop->ShowBoxes();
    if (!shop->BuyBox(box, record.gem, reply))
        reply(false, {{"error", "not enough gems"}, {"price", record.gem}});
}

void ShopScriptActions::DailyBox(World& world, const Args&, Reply reply) {
    ScreenShop* shop = OpenShop(world);
    if (!shop) return reply(false, Error("the lobby has no shop"));
    shop->ShowDaily();
    // Walks the daily offers until DailyItem gives null. Hidden and taken ones are passed over,
    // and if BuyDaily turns one down the next is tried, so the reply is handed on without a move
    // and stays usable for the failure below.
    for (int i = 0; UIShopItem* item = shop->DailyItem(i); ++i)
        if (item->gameObject().activeSelf() && !item->Taken()) {
            if (shop->BuyDaily(i, reply)) return;
        }
    reply(false, Error("no daily box left"));
}

void ShopScriptActions::BuyGems(World& world, const Args& args, Reply reply) {
    if (args.empty()) return reply(false, Error("PRODUCT: a store product id"));
    IapPurchaser* purchaser = Registered<IapPurchaser>(world);
    if (!purchaser) return reply(false, Error("no store purchaser"));
    // Copied because the event handlers below keep it after this call has returned, when `args`
    // may be gone.
    const std::string product = args[0];
    bool known = false;
    for (const IapItemConfigs& item : purchaser->itemConfigs) known = known || item.product == product;
    if (!known) return reply(false, Error("the shop sells no " + product));
    // The screen is only for show here: the purchase goes through the purchaser, so it carries on
    // even when no shop opens.
    if (ScreenShop* shop = OpenShop(world)) shop->ShowGems();
    Reply once = Once(std::move(reply));
    // Both handlers go once either has answered.
    auto ids = std::make_shared<std::pair<EventId, EventId>>();
    // The handlers can run long after this call, so they hold the purchaser by Ref and test it
    // before unsubscribing.
    Ref<IapPurchaser> self(purchaser);
    auto finish = [self, ids, once](bool ok, nlohmann::json answer) {
        if (self) {
            self->OnCredited.Remove(ids->first);
            self->OnPurchaseEnded.Remove(ids->second);
        }
        once(ok, std::move(answer));
    };
    // Both handlers are added before the purchase starts, so an event raised during BuyProductID
    // is not missed. Each ignores other products, since the purchaser's events may concern another
    // purchase.
    ids->first = purchaser->OnCredited.Add([product, finish](const std::string& id, std::int64_t gem) {
        if (id == product) finish(true, {{"product", id}, {"gem", gem}});
    });
    ids->second = purchaser->OnPurchaseEnded.Add([product, finish](const std::string& id) {
        if (id == product) finish(false, {{"product", id}, {"error", "the purchase ended without credit"}});
    });
    // Goes through `finish` rather than the reply, so that a failed start also removes both
    // handlers.
    if (!purchaser->BuyProductID(product)) finish(false, Error("the store could not start the purchase"));
}

void ShopScriptActions::FinishPurchases(World& world, const Args& args, Reply reply) {
    if (!args.empty()) return reply(false, Error("finish-purchases takes no argument"));
    IapPurchaser* purchaser = Registered<IapPurchaser>(world);
    if (!purchaser) return reply(false, Error("no store purchaser"));
    auto ids = std::make_shared<std::pair<EventId, EventId>>();
    Reply once = Once(std::move(reply));
    Ref<IapPurchaser> self(purchaser);
    // The handlers take the world by plain pointer, so it must outlive them.
    World* w = &world;
    // Answered once the store holds nothing unfinished: what this run's purchases came to.
    auto check = [w, self, ids, once] {
        // Run after each event, it does nothing while purchases remain: with unfinished() at 1 it
        // returns, at 0 it unsubscribes and answers with the tally.
        if (!self || self->unfinished() > 0) return;
        self->OnCredited.Remove(ids->first);
        self->OnPurchaseEnded.Remove(ids->second);
        const IapPurchaser::Tally& tally = self->tally();
        nlohmann::json answer{{"credited", tally.credited},
                              {"creditedBefore", tally.creditedBefore},
                              {"refused", tally.refused}};
        // The balance is added only when user data is there; otherwise the answer has no "gem"
        // member.
        UIDataMgr* mirror = Registered<UIDataMgr>(*w);
        if (mirror && mirror->userData) answer["gem"] = mirror->userData->gem;
        once(true, std::move(answer));
    };
    ids->first = purchaser->OnCredited.Add([check](const std::string&, std::int64_t) { check(); });
    ids->second = purchaser->OnPurchaseEnded.Add([check](const std::string&) { check(); });
    // Subscribing comes before the retry so that its events are seen. The direct check afterwards
    // covers a store with nothing unfinished, where no event might ever come; if an event has
    // already answered, the once-only reply drops the second answer.
    purchaser->RetryPending();
    check();
}

void ShopScriptActions::Mute(World& world, const Args& args, Reply reply) {
    const std::string what = args.empty() ? std::string() : args[0];
    if (what != "sound" && what != "music") return reply(false, Error("mute sound|music"));
    UIManager* manager = Registered<UIManager>(world);
    PopupSettings* popup = manager ? manager->ShowPopup<PopupSettings>() : nullptr;
    if (!popup) return reply(false, Error("the lobby has no settings popup"));
    // The buttons are toggles, so they are clicked only when the switch is on; muting what is
    // already muted leaves it muted.
    if (what == "sound" && popup->isSoundOn) popup->OnBtnSoundClicked();
    if (what == "music" && popup->isMusicOn) popup->OnBtnMusicClicked();
    // Read before the popup is closed, so the reply does not depend on the popup after that.
    const bool soundOn = popup->isSoundOn, musicOn = popup->isMusicOn;
    popup->OnBtnCloseClicked();
    reply(true, {{"sound", soundOn ? "on" : "off"}, {"music", musicOn ? "on" : "off"}});
}

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid.
const std::vector<ShopScriptActions::Action>& ShopScriptActions::All() {
    static const std::vector<Action> actions = {
        {"buy-coins", "buy-coins PACK", &BuyCoins},
        {"buy-box", "buy-box ID", &BuyBox},
        {"daily-box", "daily-box", &DailyBox},
        {"buy-gems", "buy-gems PRODUCT", &BuyGems},
        {"finish-purchases", "finish-purchases", &FinishPurchases},
        {"mute", "mute sound|music", &Mute},
    };
    return actions;
}

}  // namespace kestrel
