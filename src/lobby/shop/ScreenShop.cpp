/*
 * Builds the shop page, fills it with cards from the mirrored config tables, and turns card
 * presses into purchases. Build makes the empty hierarchy, OnInitiate adds the cards once, and
 * OnShow refreshes what may have changed while the screen was hidden. A press goes from
 * UIShopItem::Buy to one of ScreenShop's buy methods; coin, box and daily purchases then send a
 * request, and a good reply updates the account in UIDataMgr. Scrolling only marks the page as
 * moved, and the next Update works out the highlighted tab from the page's position. Both tab
 * targets and highlight depend on the section layout that FillDailyItems computes.
 */
#include "lobby/shop/ScreenShop.h"

#include "data/BoxConfigs.h"
#include "data/ResponseBuyBox.h"
#include "data/ResponseBuyCoinPack.h"
#include "data/ResponseBuyDaily.h"
#include "data/ResponseOpenBox.h"
#include "data/ShopConfigs.h"
#include "foundation/BoxType.h"
#include "foundation/HeroType.h"
#include "gameserver/GSRequest.h"
#include "gameserver/RequestOpenBox.h"
#include "gameserver/UIDataMgr.h"
#include "lobby/framework/DialogManager.h"
#include "lobby/framework/UIManager.h"
#include "lobby/shop/IapPurchaser.h"
#include "lobby/shop/PopupMoreGems.h"
#include "lobby/shop/UIShopParticles.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/UISystem.h"
#include "services/AnalyticsManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

namespace kestrel {

namespace {
constexpr Color kPanel{0.07f, 0.09f, 0.16f, 0.92f};
constexpr Color kSection{0.12f, 0.16f, 0.28f, 0.85f};
constexpr Color kItem{0.20f, 0.26f, 0.42f, 1};
constexpr Color kBuy{0.22f, 0.62f, 0.32f, 1};
constexpr Color kTab{0.18f, 0.24f, 0.40f, 1};
constexpr Color kYellow{1, 0.86f, 0.2f, 1};
// Indexed by tab number, so the order must match ScreenShop::Tab. The names also become part of
// the object names, such as "TabGems" and "SectionGems".
constexpr const char* kTabNames[ScreenShop::kTabCount] = {"Offers", "Gems", "Coins", "Daily", "Boxes"};

// Looks a singleton up without creating it. The result is null when none is registered or when it
// is already being destroyed, so callers have to test it. The cast relies on the slot being keyed
// by T's own type.
template <class T>
T* Registered(World& world) {
    Component* c = world.SingletonSlot(typeid(T)).get();
    return c && !c->destroying() ? static_cast<T*>(c) : nullptr;
}

// A shop request: `done` gets the parsed answer and its JSON, or nothing and why not (no
// backend, no answer, an error reply), which the caller treats as "changed nothing".
template <class T>
void Send(World& world, const std::string& key, nlohmann::json attributes,
          std::function<void(std::optional<T>, nlohmann::json)> done) {
    // The JSON handed on is written again from the parsed reply, so it is T's view of the answer
    // and not the raw text. Getting a reply is not yet success: the callers still test its
    // statusCode.
    GSRequest::SendTyped<T>(
        world, key, std::move(attributes), [done](const T& reply) { done(reply, nlohmann::json(reply)); },
        [done](const GSRequest::Failure& why) { done(std::nullopt, why.ToJson()); });
}

// Without a registered AnalyticsManager the event is dropped, and the purchase goes on unaffected.
void LogShop(World& world, std::string_view event, int item) {
    if (AnalyticsManager* analytics = Registered<AnalyticsManager>(world))
        analytics->LogEventBuyItemShop(event, item);
}

// A null box, meaning an id the box table does not know or no table at all, still gets a readable
// name: plain "Box".
std::string BoxName(const BoxData* box) {
    return box ? ToString(static_cast<BoxType>(box->boxType)) + " Box" : std::string("Box");
}
}  // namespace

// --- items

void UIShopItem::Buy() {
    ScreenShop* shop = screenShop.get();
    if (!shop) return;
    switch (kind) {
        case Kind::Gem:
            // No gem check here, since this pack is paid for through the store and not from the
            // account's gems.
            shop->BuyGemPack(static_cast<IapProductId>(gemData.iapProductId));
            break;
        case Kind::Coin:
            // The price passed on is the same record field that FillItems wrote on the button, so
            // the gem check uses the number the player saw.
            shop->BuyCoinPack(coinData.packId, coinData.gem);
            break;
        case Kind::Box:
            shop->BuyBox(itemId, boxGem);
            break;
        case Kind::Daily:
            // For a daily card itemId is its position in the row; BuyDaily finds the box id from
            // the card's data.
            shop->BuyDaily(itemId);
            break;
        case Kind::Offer:
            DialogManager::Ensure(world()).ComingSoon();
            break;
    }
}

// Whether the offer is open is read from the sprite alone, so filling a card with a default record
// is how BuyDaily marks it as taken. Every part is optional and skipped when its reference is
// empty.
void UIShopItem::FillDaily(const ShopDailyItemData& data) {
    dailyData = data;
    const bool open = !data.dailyItemSprite.empty();
    if (Image* image = icon.get()) {
        image->sprite = data.dailyItemSprite;
        image->SetColor(open ? Color::White() : Color::Black());
    }
    if (GameObject* lock = lockGroup.get()) lock->SetActive(!open);
    if (Text* price = tmpPrice.get()) price->SetText(open ? "FREE" : "TAKEN");
    // Disabling the button is only the visible half; BuyDaily checks Taken() again for calls that
    // do not come from a press.
    if (Button* buy = btnBuy.get()) buy->interactable = open;
    if (UIShopParticles* fx = particles.get()) fx->SetPlaying(open);
}

// --- building

namespace {
// Makes the parts that all kinds of card share and wires the buy button; the caller fills in the
// texts, the icon and the record for its kind. The slot is the card's place in its section, while
// itemId is what Buy later works with.
UIShopItem& MakeItem(RectTransform& section, int slot, UIShopItem::Kind kind, int itemId, ScreenShop& shop) {
    using namespace UIKit;
    // Half the padding goes before the first card, and each slot adds 230: slot 0 stands at 20 and
    // slot 2 at 480. A section of three cards is 710 wide, so the last card ends at 690 and leaves
    // the same 20 on the right.
    const float x = ScreenShop::kPadding / 2 + slot * (ScreenShop::kItemWidth + ScreenShop::kItemSpacing);
    RectTransform& rt =
        Child(section, "Item" + std::to_string(slot), {0, 0.5f}, {x, -10}, {ScreenShop::kItemWidth, 330});
    AddImage(rt, kItem);
    UIShopItem& item = rt.gameObject().AddComponent<UIShopItem>();
    item.kind = kind;
    item.itemId = itemId;
    item.screenShop = shop;
    item.tmpName = AddText(Child(rt, "Name", {0.5f, 1}, {0, -10}, {200, 36}), "", 24);
    item.icon = AddImage(Child(rt, "Icon", {0.5f, 0.5f}, {0, 30}, {130, 130}), Color::White(), "", false);
    item.tmpAmount = AddText(Child(rt, "Amount", {0.5f, 0}, {0, 96}, {200, 34}), "", 26, kYellow);
    item.tmpToken = AddText(Child(rt, "Token", {0.5f, 0}, {0, 70}, {200, 24}), "", 18);
    RectTransform& buyRt = Child(rt, "BtnBuy", {0.5f, 0}, {0, 10}, {180, 54});
    item.btnBuy = AddButton(buyRt, "", kBuy, 26);
    // The button was made with an empty caption; that caption's Text becomes the price label, so
    // writing the price changes the button itself.
    item.tmpPrice = Ref<Text>(buyRt.gameObject().GetComponentInChildren<Text>());
    RectTransform& lock = Child(rt, "Lock", {0.5f, 0.5f}, {0, 30}, {80, 80});
    AddImage(lock, Color{0.1f, 0.1f, 0.1f, 0.85f}, "lobby/lock", false);
    AddText(Stretch(lock, "Text"), "LOCK", 18);
    item.lockGroup = lock.gameObject();
    // Hidden from the start, because only FillDaily ever shows the lock; cards of the other kinds
    // never do.
    lock.gameObject().SetActive(false);
    // The handler holds a Ref and tests it at each press, where a plain pointer could be left
    // dangling once the card is gone.
    Ref<UIShopItem> self(&item);
    item.btnBuy->onClick.Add([self] {
        if (self) self->Buy();
    });
    return item;
}
}  // namespace

// Creates the hierarchy and handlers only. The sections stay empty and stacked at x 0 until
// OnInitiate fills them and FillDailyItems sets their widths and positions.
ScreenShop& ScreenShop::Build(RectTransform& container) {
    using namespace UIKit;
    RectTransform& root = Stretch(container, "ScreenShop");
    AddImage(Stretch(root, "Background"), kPanel);
    ScreenShop& shop = root.gameObject().AddComponent<ScreenShop>();

    shop.btnBack = AddButton(Child(root, "BtnBack", {0, 1}, {20, -90}, {140, 60}), "Back", kTab, 26);
    shop.tmpTitle = AddText(Child(root, "Title", {0.5f, 1}, {0, -90}, {300, 60}), "SHOP", 44, kYellow);

    // Each tab takes 170: a 160 wide button with 5 on either side, so tab 2 starts at 345.
    RectTransform& tabs = Child(root, "Tabs", {0.5f, 1}, {0, -160}, {5 * 170.0f, 60});
    // Anchored to the left edge of the same parent as the tab buttons. UpdateHighlight depends on
    // that when it copies a button's x straight to the highlight.
    shop.rtHighlight = Child(tabs, "Highlight", {0, 0}, {0, -8}, {160, 8});
    AddImage(*shop.rtHighlight, kYellow, "", false);
    for (int i = 0; i < kTabCount; ++i) {
        RectTransform& rt =
            Child(tabs, std::string("Tab") + kTabNames[i], {0, 0.5f}, {i * 170.0f + 5, 0}, {160, 56});
        Button& button = AddButton(rt, kTabNames[i], kTab, 26);
        shop.tabButtons[static_cast<std::size_t>(i)] = button;
        Ref<ScreenShop> self(&shop);
        button.onClick.Add([self, i] {
            if (self) self->ShowTab(i);
        });
    }

    // The page: the viewport under the tabs and, as the scroll view's one row, the sections.
    // The viewport's (clear) image takes presses between the sections.
    RectTransform& viewport = Child(root, "Page", {0.5f, 0}, {0, 30}, {1240, 400});
    // Stretched across the root's width, so the size's -40 means 40 narrower than the root: 1240
    // on a root of 1280.
    viewport.SetAnchors({0, 0}, {1, 0});
    viewport.SetSizeDelta({-40, 400});
    AddImage(viewport, Color{0, 0, 0, 0});
    // The viewport's width is only a first value for the row's extent; FillDailyItems replaces it
    // with the width the sections need.
    ScrollView& view = ScrollView::Build(viewport, ScrollView::Axis::Horizontal, viewport.size().x);
    view.createItem = [](RectTransform& content) -> RectTransform& {
        return content.CreateChild("Sections");
    };
    // The row has to exist before ItemAt(0) can return it, and the sections are then built as its
    // children.
    view.SetItemCount(1);
    RectTransform& content = *view.ItemAt(0);
    shop.rtViewport = viewport;
    shop.rtContentsParent = content;
    shop.scrollRect = view;
    for (int i = 0; i < kTabCount; ++i) {
        RectTransform& section =
            Child(content, std::string("Section") + kTabNames[i], {0, 0.5f}, {0, 0}, {100, 390});
        AddImage(section, kSection, "", false);
        AddText(Child(section, "Caption", {0.5f, 1}, {0, -4}, {300, 34}), kTabNames[i], 26);
        shop.sections[static_cast<std::size_t>(i)] = section;
    }
    {
        Ref<ScreenShop> self(&shop);
        view.scrollChanged.Add([self](float) {
            if (self) self->OnScrolled();
        });
    }
    Ref<ScreenShop> self(&shop);
    // Both steps go through the manager, so the button does nothing while the screen has none.
    shop.btnBack->onClick.Add([self] {
        if (!self || !self->manager) return;
        self->manager->ShowPerspectiveCamera();
        self->manager->ShowScreen("ScreenHome");
    });
    return shop;
}

void ScreenShop::OnInitiate(UIManager& owner) {
    // FillItems appends cards, so a second run would double every section except the daily one.
    if (isInitiate) return;
    ScreenBase::OnInitiate(owner);
    FillItems();
}

// Creates the cards from the mirrored tables. Without the tables only the offer placeholder is
// made and the daily row is empty. Later shows refresh the daily cards and the gem prices, not the
// coin and box cards.
void ScreenShop::FillItems() {
    UIDataMgr* mirror = Registered<UIDataMgr>(world());
    const ShopConfigs* configs = mirror ? mirror->shopConfigs.get() : nullptr;
    const BoxConfigs* boxes = mirror ? mirror->boxConfigs.get() : nullptr;
    IapPurchaser* store = Registered<IapPurchaser>(world());

    // Offers: one placeholder (there are no offers in the tables).
    {
        UIShopItem& offer = MakeItem(*sections[kOffers], 0, UIShopItem::Kind::Offer, 0, *this);
        offer.tmpName->SetText("Offers");
        offer.tmpAmount->SetText("Soon");
        offer.tmpPrice->SetText("-");
        offer.icon->gameObject().SetActive(false);  // nothing on offer yet: no picture
        uiOffersItems.push_back(offer);
    }
    if (configs) {
        int slot = 0;
        for (const ShopGemItemData& pack : configs->data.gemPacks) {
            // Skips a pack whose lookup does not give back a record with its own id. The slot
            // number advances only for packs that are kept, so a skipped one leaves no gap in the
            // row.
            if (configs->GetShopGemItemData(pack.packId).packId != pack.packId) continue;
            UIShopItem& item = MakeItem(*sections[kGems], slot++, UIShopItem::Kind::Gem, pack.packId, *this);
            item.gemData = configs->GetShopGemItemData(pack.packId);
            item.icon->sprite = "lobby/gem";
            item.tmpAmount->SetText(std::to_string(item.gemData.gem));
            item.tmpName->SetText("Gems");
            // With no store registered the button reads "0" until an OnShow finds one and writes
            // the real price.
            item.tmpPrice->SetText(
                store ? store->GetPurchasePrice(static_cast<IapProductId>(item.gemData.iapProductId)) : "0");
            uiDiamondsItems.push_back(item);
        }
        slot = 0;
        for (const ShopCoinItemData& pack : configs->data.coinPacks) {
            UIShopItem& item =
                MakeItem(*sections[kCoins], slot++, UIShopItem::Kind::Coin, pack.packId, *this);
            item.coinData = configs->GetShopCoinItemData(pack.packId);
            item.icon->sprite = "lobby/coin";
            item.tmpName->SetText("Coins");
            item.tmpAmount->SetText(std::to_string(item.coinData.coin));
            item.tmpPrice->SetText(std::to_string(item.coinData.gem));
            uiCoinsItems.push_back(item);
        }
        slot = 0;
        for (const ShopBoxItemData& crate : configs->data.crates) {
            UIShopItem& item = MakeItem(*sections[kBoxes], slot++, UIShopItem::Kind::Box, crate.boxId, *this);
            const ShopBoxItemData record = configs->GetShopBoxItemData(crate.boxId);
            const BoxData* box = boxes ? boxes->GetBoxData(crate.boxId) : nullptr;
            // Buy passes this to BuyBox as the price, so it has to stay the same number as the
            // label below.
            item.boxGem = record.gem;
            item.icon->sprite = box && !box->sprite.empty() ? box->sprite : std::string("lobby/box");
            item.tmpName->SetText(BoxName(box));
            item.tmpAmount->SetText(box ? box->GetOpenCoin(1) : std::string());
            item.tmpToken->SetText(fmt::format("{0} TOKENS", box ? box->heroCardAmount : 0));
            item.tmpPrice->SetText(std::to_string(record.gem));
            uiBoxesItems.push_back(item);
        }
    }
    // Has to come last: it also lays out all five sections, and their widths come from counting
    // the cards made above.
    FillDailyItems();
}

// Grows the row to at least `count` cards and never removes any; surplus cards are hidden and come
// back when needed. With 4 cards and a count of 3, the fourth is switched off, and FillDailyItems
// then leaves it out of the section's width.
void ScreenShop::RebuildDailyItems(int count) {
    while (static_cast<int>(uiDailyItems.size()) < count) {
        const int position = static_cast<int>(uiDailyItems.size());
        UIShopItem& item = MakeItem(*sections[kDaily], position, UIShopItem::Kind::Daily, position, *this);
        item.tmpName->SetText("Daily");
        item.particles = UIShopParticles::Build(RectTransform::Of(item.gameObject()), {0, 30}, 80,
                                                0.53f * float(position));
        uiDailyItems.push_back(item);
    }
    for (std::size_t i = 0; i < uiDailyItems.size(); ++i)
        if (uiDailyItems[i]) uiDailyItems[i]->gameObject().SetActive(static_cast<int>(i) < count);
}

// Refreshes the daily cards from the mirror, then lays out the whole page, since a different
// number of daily cards shifts every section after them. It can be run again at any time.
void ScreenShop::FillDailyItems() {
    UIDataMgr* mirror = Registered<UIDataMgr>(world());
    const ShopConfigs* configs = mirror ? mirror->shopConfigs.get() : nullptr;
    const BoxConfigs* boxes = mirror ? mirror->boxConfigs.get() : nullptr;
    const int count = configs ? static_cast<int>(configs->dicShopDailyItemData.size()) : 0;
    // Comes before the loop, which indexes uiDailyItems up to `count`. With no tables the count is
    // 0 and every daily card is hidden.
    RebuildDailyItems(count);
    for (int i = 0; i < count; ++i) {
        UIShopItem* item = uiDailyItems[static_cast<std::size_t>(i)].get();
        if (!item) continue;
        ShopDailyItemData data = configs->GetShopDailyItemData(i);
        item->FillDaily(data);
        // Id 0 means there is no box in this position, and the card is named just "Daily". An id
        // missing from the box table still gives "Box".
        const BoxData* box = boxes && data.dailyItemId != 0 ? boxes->GetBoxData(data.dailyItemId) : nullptr;
        item->tmpName->SetText(data.dailyItemId == 0 ? "Daily" : BoxName(box));
    }

    // Lay the sections side by side now that every one has its items.
    float x = kPadding;
    for (int i = 0; i < kTabCount; ++i) {
        RectTransform* section = sections[static_cast<std::size_t>(i)].get();
        if (!section) continue;
        // Only active cards count: the caption has no UIShopItem, and hidden daily cards must not
        // widen their section.
        int items = 0;
        for (int k = 0; k < section->transform().childCount(); ++k)
            if (section->transform().GetChild(k)->gameObject().GetComponent<UIShopItem>() &&
                section->transform().GetChild(k)->gameObject().activeSelf())
                ++items;
        // An empty section still gets the width of one card: 230 - 20 + 40 = 250. From x 40, the
        // next section then starts at 40 + 250 + 60 = 350.
        const float width = std::max(1, items) * (kItemWidth + kItemSpacing) - kItemSpacing + kPadding;
        section->SetSizeDelta({width, 390});
        section->SetAnchoredPosition({x, 0});
        x += width + kSectionSpacing;
    }
    // The page is the scroll view's one row, as wide as the sections need.
    if (ScrollView* view = scrollRect.get()) {
        // The loop leaves x one section gap too far, so that gap is taken off and the right
        // padding added. Five sections of one card each end with x at 1590, giving 1570. TargetX
        // clamps against this value through ContentWidth.
        view->itemExtent = std::max(1.0f, x - kSectionSpacing + kPadding);
        view->SetItemCount(1);
    }
}

// --- showing

void ScreenShop::OnShow() {
    ScreenBase::OnShow();
    // The mirror's daily records may have changed while the shop was hidden. This also restarts
    // the sparkle on open offers, which OnHide stopped.
    if (isInitiate) FillDailyItems();
    // The store may have become ready since the items were filled.
    if (IapPurchaser* store = Registered<IapPurchaser>(world()))
        for (auto& item : uiDiamondsItems)
            if (item && item->tmpPrice)
                item->tmpPrice->SetText(
                    store->GetPurchasePrice(static_cast<IapProductId>(item->gemData.iapProductId)));
    TweenSystem& tweens = TweenSystem::Of(world());
    // The back button and the title slide in from twice their x (the title over twice the time).
    auto slide = [&](Component* part, float seconds) {
        if (!part) return;
        RectTransform& rt = RectTransform::Of(part->gameObject());
        tweens.KillTarget(&rt);
        // Whatever position the part has now is taken as its resting place, so it must have been
        // put back there before this is called.
        const glm::vec2 home = rt.anchoredPosition();
        // A part resting at x 0 has no double to start from, so it starts half a viewport to the
        // left: the title comes from -620 at a width of 1240, the back button from 40 to 20.
        rt.SetAnchoredPosition({home.x == 0 ? -ViewportWidth() / 2 : home.x * 2, home.y});
        tweens.AnchorPos(rt, home, seconds);
    };
    // The resting places are read once, on the first show, before any slide has moved the parts.
    // Read later, they could be a point halfway through an interrupted slide.
    if (!slidHome_) {
        if (btnBack) backHome_ = RectTransform::Of(btnBack->gameObject()).anchoredPosition();
        if (tmpTitle) titleHome_ = RectTransform::Of(tmpTitle->gameObject()).anchoredPosition();
        slidHome_ = true;
    }
    if (btnBack) RectTransform::Of(btnBack->gameObject()).SetAnchoredPosition(backHome_);
    if (tmpTitle) RectTransform::Of(tmpTitle->gameObject()).SetAnchoredPosition(titleHome_);
    slide(btnBack.get(), animationTimes);
    slide(tmpTitle.get(), 2 * animationTimes);
    // No scroll has happened yet, so the flag is set by hand to make the next Update place the
    // highlight.
    pageMoved_ = true;
}

// Stops the slides, a running tab move and the sparkles. Parts may be left halfway; OnShow puts
// the title and button back, while the page stays where it stopped.
void ScreenShop::OnHide() {
    ScreenBase::OnHide();
    TweenSystem& tweens = TweenSystem::Of(world());
    if (btnBack) tweens.KillTarget(&RectTransform::Of(btnBack->gameObject()));
    if (tmpTitle) tweens.KillTarget(&RectTransform::Of(tmpTitle->gameObject()));
    if (scrollRect) tweens.KillTarget(scrollRect.get());
    for (auto& item : uiDailyItems)
        if (item && item->particles) item->particles->SetPlaying(false);
}

void ScreenShop::OnScrolled() {
    // A drag or the wheel takes over from a tab's move.
    if (!tabMoving_ && scrollRect) TweenSystem::Of(world()).KillTarget(scrollRect.get());
    pageMoved_ = true;
}

// Scroll events only raise the flag, so however many arrive in a frame, the highlight is worked
// out once.
void ScreenShop::Update() {
    if (!pageMoved_) return;
    pageMoved_ = false;
    UpdateHighlight(true);
}

float ScreenShop::ViewportWidth() const {
    return rtViewport ? rtViewport->size().x : 1240.0f;
}

// The page is the view's only row, so the row's extent is the width of the whole content.
float ScreenShop::ContentWidth() const {
    return scrollRect ? scrollRect->itemExtent : 0.0f;
}

float ScreenShop::PageX() const {
    return scrollRect ? scrollRect->contentPosition() : 0.0f;
}

// With a 1240 viewport and 1570 of content, x can run from -330 to 0. A section at 660 that is 250
// wide has its centre at 785, so its target is 620 - 785 = -165. An unknown tab returns the
// current x, which means no move.
float ScreenShop::TargetX(int tab) const {
    if (tab < 0 || tab >= kTabCount || !sections[static_cast<std::size_t>(tab)]) return PageX();
    const RectTransform& section = *sections[static_cast<std::size_t>(tab)];
    const float centre = section.anchoredPosition().x + section.size().x / 2;
    // Capped at 0 for content narrower than the viewport; otherwise the lower bound would exceed
    // the upper one, which std::clamp does not allow.
    const float lowest = std::min(0.0f, ViewportWidth() - ContentWidth());
    return std::clamp(ViewportWidth() / 2 - centre, lowest, 0.0f);
}

// Picks the last section whose left edge has come within the first 60% of the viewport. At 1240
// wide the limit is 744: with the page at -165, sections at 660 and 970 show at 495 and 805, so
// the one at 660 wins.
int ScreenShop::IndexAtPageX(float pageX) const {
    // Near its start the page always counts as the first tab. Without this, a narrow second or
    // third section already inside the 60% limit would take the highlight before any scrolling.
    if (pageX >= -32.5f) return 0;
    const float changeIndexPosition = ViewportWidth() * 0.6f;
    int index = 0;
    for (int i = 0; i < kTabCount; ++i) {
        const RectTransform* section = sections[static_cast<std::size_t>(i)].get();
        if (section && pageX + section->anchoredPosition().x <= changeIndexPosition) index = i;
    }
    return index;
}

void ScreenShop::SetPageX(float x) {
    if (ScrollView* view = scrollRect.get()) {
        // The flag tells OnScrolled that this change comes from the tab's own move; without it,
        // the move would cancel itself on its first step.
        tabMoving_ = true;
        view->SetOffset(-x);
        tabMoving_ = false;
    }
}

void ScreenShop::ScrollBy(float dx) {
    // The view's offset grows as the page's x falls, hence the sign. tabMoving_ stays off here, so
    // this counts as a drag and ends a running tab move.
    if (ScrollView* view = scrollRect.get()) view->ScrollBy(-dx);
}

// Starts the page moving and pops the button; the highlight is not set here but follows as the
// page passes the sections. tabIndex is thus the last tab asked for, which can differ from
// highlighted().
void ScreenShop::ShowTab(int index) {
    if (index < 0 || index >= kTabCount || !scrollRect) return;
    tabIndex = index;
    TweenSystem& tweens = TweenSystem::Of(world());
    tweens.KillTarget(scrollRect.get());
    Ref<ScreenShop> self(this);
    // Both ends are fixed at the press: going from 0 to -165, a t of 0.5 puts the page at -82.5.
    // The tween is tied to the scroll view so that OnScrolled, OnHide or another press can stop it
    // by that target.
    const float from = PageX(), to = TargetX(index);
    tweens
        .Value(0, 1, tabScrollTimes,
               [self, from, to](float t) {
                   if (self) self->SetPageX(from + (to - from) * t);
               })
        .SetTarget(scrollRect.get());
    // The pressed tab's label pops.
    if (Button* button = tabButtons[static_cast<std::size_t>(index)].get()) {
        Transform& label = button->transform();
        // Ends an earlier pop, so a quick second press does not leave two tweens scaling the same
        // button.
        tweens.KillTarget(&label);
        label.SetLocalScale(glm::vec3(1.15f));
        tweens.Scale(label, 1.0f, 0.2f);
    }
}

void ScreenShop::UpdateHighlight(bool animate) {
    const int index = IndexAtPageX(PageX());
    // The slide starts only when the tab changes; restarting it on every scrolled frame would keep
    // it from arriving. The initial -1 matches no tab, so the first update always places the
    // highlight.
    if (index != highlighted_ && rtHighlight) {
        highlighted_ = index;
        if (Button* button = tabButtons[static_cast<std::size_t>(index)].get()) {
            // Only x is taken from the button; the highlight keeps its own height under the tabs.
            const glm::vec2 to{RectTransform::Of(button->gameObject()).anchoredPosition().x,
                               rtHighlight->anchoredPosition().y};
            TweenSystem& tweens = TweenSystem::Of(world());
            tweens.KillTarget(rtHighlight.get());
            if (animate)
                tweens.AnchorPos(*rtHighlight, to, changeIndexTimes);
            else
                rtHighlight->SetAnchoredPosition(to);
        }
    }
    for (int i = 0; i < kTabCount; ++i)
        if (Button* button = tabButtons[static_cast<std::size_t>(i)].get())
            if (Text* label = button->gameObject().GetComponentInChildren<Text>())
                label->SetColor(i == highlighted_ ? kYellow : Color::White());
}

// --- buying

bool ScreenShop::EnoughGems(int price) const {
    // Checked against the mirrored account, before anything is sent. A price equal to the balance
    // is enough, and having no account counts as too few gems.
    UIDataMgr* mirror = Registered<UIDataMgr>(world());
    const GSUserData* account = mirror ? mirror->UserData().get() : nullptr;
    return account && account->gem >= price;
}

// The shared refusal for coins and boxes: the caller names the event, and the player is offered
// gem packs instead.
void ScreenShop::NotEnoughGems(const char* event, int itemId) {
    LogShop(world(), event, itemId);
    if (manager) manager->ShowPopup<PopupMoreGems>();
}

void ScreenShop::BuyGemPack(IapProductId productId) {
    // Hands over to the store and reports nothing back; without a store the press has no effect.
    if (IapPurchaser* store = Registered<IapPurchaser>(world())) store->Purchase(productId);
}

// The return value says only that a request was sent. Whether the pack was bought is known when
// `done` runs.
bool ScreenShop::BuyCoinPack(int packId, int gemPrice, Done done) {
    if (!EnoughGems(gemPrice)) {
        NotEnoughGems("BUY_COIN_FAILED", packId);
        return false;
    }
    // The reply may come after the screen is gone, so the callback keeps the world and not `this`,
    // and looks the singletons up again then. The world itself has to outlive the request.
    World* w = &world();
    Send<ResponseBuyCoinPack>(
        world(), "BUY_COIN_PACK", {{"packId", packId}},
        [w, packId, done](std::optional<ResponseBuyCoinPack> reply, nlohmann::json answer) {
            const bool ok = reply && reply->statusCode == 200;
            if (ok) {
                if (UIDataMgr* mirror = Registered<UIDataMgr>(*w)) mirror->ApplyPlayerData(reply->playerData);
                LogShop(*w, "BUY_COIN_SUCCESS", packId);
            }
            if (done) done(ok, answer);
        });
    return true;
}

// Two requests in a row: the purchase, and only if that gives 200, the opening. `done` runs once,
// at whichever step ends the chain.
bool ScreenShop::BuyBox(int boxId, int gemPrice, Done done) {
    if (!EnoughGems(gemPrice)) {
        NotEnoughGems("BUY_BOX_FAILED", boxId);
        return false;
    }
    World* w = &world();
    Ref<ScreenShop> self(this);
    Send<ResponseBuyBox>(world(), "BUY_CRATE", {{"crateId", boxId}},
                         [w, self, boxId, done](std::optional<ResponseBuyBox> reply, nlohmann::json answer) {
                             if (!reply || reply->statusCode != 200) {
                                 if (done) done(false, answer);
                                 return;
                             }
                             // The account after payment is applied before the opening is asked
                             // for, so the gem balance is right even if the opening fails.
                             if (UIDataMgr* mirror = Registered<UIDataMgr>(*w))
                                 mirror->ApplyPlayerData(reply->playerData);
                             LogShop(*w, "BUY_BOX_SUCCESS", boxId);
                             const RequestOpenBox open = RequestOpenBox::Plain(boxId);
                             // Kept for the inner callback, because `done` receives both answers
                             // in one object.
                             nlohmann::json bought = answer;
                             Send<ResponseOpenBox>(
                                 *w, "OPEN_BOX",
                                 {{"boxID", open.boxId}, {"index", open.boxIndex}, {"byGem", open.check}},
                                 [w, self, boxId, done, bought](std::optional<ResponseOpenBox> opened,
                                                                nlohmann::json openAnswer) {
                                     const bool ok = opened && opened->statusCode == 200;
                                     if (ok) {
                                         if (UIDataMgr* mirror = Registered<UIDataMgr>(*w))
                                             mirror->ApplyPlayerData(opened->playerData);
                                         // Sets lastBoxText, which is read for "shown" just below,
                                         // so this has to come before `done`.
                                         if (self) self->ShowOpenedBox(opened->boxData, boxId);
                                     }
                                     if (done)
                                         done(ok, {{"bought", bought},
                                                   {"opened", openAnswer},
                                                   {"shown", self ? self->lastBoxText : std::string()}});
                                 });
                         });
    return true;
}

UIShopItem* ScreenShop::DailyItem(int position) const {
    if (position < 0 || position >= static_cast<int>(uiDailyItems.size())) return nullptr;
    return uiDailyItems[static_cast<std::size_t>(position)].get();
}

// Marks the offer as taken before asking, so a second press is refused by Taken() while the first
// request is under way, and puts it back if the request fails.
bool ScreenShop::BuyDaily(int position, Done done) {
    UIShopItem* item = DailyItem(position);
    UIDataMgr* mirror = Registered<UIDataMgr>(world());
    if (!item || item->Taken() || item->dailyData.dailyItemId == 0 || !mirror || !mirror->shopConfigs)
        return false;
    // The copy is needed twice: its box id goes into the request and names the box shown, and the
    // whole record is restored on failure.
    const ShopDailyItemData before = item->dailyData;
    // Shown as taken at once; the mirror's record too, so the shop shows it taken when it comes back.
    item->FillDaily(ShopDailyItemData{});
    mirror->shopConfigs->dicShopDailyItemData[position] = ShopDailyItemData{};
    World* w = &world();
    Ref<ScreenShop> self(this);
    Send<ResponseBuyDaily>(
        world(), "GET_DAILY_REWARD", {{"boxID", before.dailyItemId}},
        [w, self, position, before, done](std::optional<ResponseBuyDaily> reply, nlohmann::json answer) {
            UIDataMgr* m = Registered<UIDataMgr>(*w);
            const bool ok = reply && reply->statusCode == 200;
            // Here `done` runs before the account is updated, the box shown or the offer restored,
            // so a callback should rely on its arguments and not on the shop's state.
            if (done) done(ok, answer);
            if (ok) {
                if (m) m->ApplyPlayerData(reply->playerData);
                if (self) self->ShowOpenedBox(reply->boxData, before.dailyItemId);
                return;
            }
            // The server says it is taken already: it is. Any other failure
            // gave nothing, so the offer is offered again.
            if (reply && reply->statusCode == 403) return;
            // The record and the card are restored separately: if the screen has gone, the mirror
            // still gets its offer back and the next fill shows it open.
            if (m && m->shopConfigs) m->shopConfigs->dicShopDailyItemData[position] = before;
            if (self)
                if (UIShopItem* again = self->DailyItem(position)) again->FillDaily(before);
        });
    return true;
}

// The coins are always named, and the other parts only when there is something to name. An unknown
// box with 50 coins and a gem bonus of 5 gives "Box: 50 coins, 5 gems".
std::string ScreenShop::BoxText(World& world, const GSOpenBox& box, int boxId) {
    UIDataMgr* mirror = Registered<UIDataMgr>(world);
    const BoxData* data = mirror && mirror->boxConfigs ? mirror->boxConfigs->GetBoxData(boxId) : nullptr;
    std::string text = BoxName(data) + ": " + std::to_string(box.coinReceived) + " coins";
    if (box.cardNumReceived > 0 && box.heroIdReceivedCard > 0)
        text += fmt::format(", {0} {1} cards", box.cardNumReceived,
                            ToString(static_cast<HeroType>(box.heroIdReceivedCard)));
    if (box.heroIdNew > 0)
        text += fmt::format(", new hero {0}", ToString(static_cast<HeroType>(box.heroIdNew)));
    if (box.gemBonus > 0) text += fmt::format(", {0} gems", box.gemBonus);
    return text;
}

// Tries three ways to show the content, in order: the openBox hook, the popup, then a plain
// dialog. Each ends the method, so the rewards are shown once. The text is stored first and is
// available whichever way is taken.
void ScreenShop::ShowOpenedBox(const GSOpenBox& box, int boxId) {
    lastBoxText = BoxText(world(), box, boxId);
    if (openBox) {
        openBox(box, boxId);
        return;
    }
    // The box-opening popup plays the rewards and hands them to the mirror when it closes.
    if (UIManager* ui = manager.get(); ui && ui->ShowDataPopup<GSOpenBox>("PopupOpenBox", box)) return;
    // With no popup to hand the rewards over, the dialog path has to apply them to the mirror
    // itself.
    if (UIDataMgr* mirror = Registered<UIDataMgr>(world())) mirror->ApplyOpenedBox(box);
    DialogManager::Ensure(world()).OnShow("Box opened", lastBoxText, [] {});
}

}  // namespace kestrel
