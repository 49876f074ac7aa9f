// The shop, its purchases and the settings popups on a signed-in lobby with a hand-answered backend.
#include "gameserver/FakeBackendClient.h"
#include "lobby/home/LobbyFixture.h"

#include "gameserver/GameServerMgr.h"
#include "lobby/framework/DialogManager.h"
#include "lobby/framework/UIManager.h"
#include "lobby/home/ScreenHome.h"
#include "lobby/settings/PopupCheat.h"
#include "lobby/settings/PopupSettings.h"
#include "lobby/shop/IapPurchaser.h"
#include "lobby/shop/PopupMoreGems.h"
#include "lobby/shop/ScreenShop.h"
#include "lobby/shop/ShopScriptActions.h"
#include "lobby/shop/UIShopParticles.h"
#include "platform/audio/AudioSystem.h"
#include "platform/backend/BackendSystem.h"
#include "platform/base/SettingsStore.h"
#include "platform/store/LocalStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "platform/visual/GraphicsQuality.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

using test::FakeBackendClient;
using test::LobbyFixture;

// Drives the shop screen, its purchases, the settings popups, the script actions and the developer
// panel on a lobby whose backend replies are written by the tests. Open has to come first, as it
// registers the backend and store, signs in and enters the lobby; OpenShop then goes there through
// the home button. A buy call records its request in backend->calls at once, but its outcome shows
// only after backend->Answer and some Frames, hence that pair throughout. Results are read from
// the mirror's account data, the store's pending purchases and the widgets.
struct ShopWorld : LobbyFixture {
    std::shared_ptr<FakeBackendClient> backend = std::make_shared<FakeBackendClient>();
    LocalStore* store = nullptr;

    // The backend and the store are registered before SignIn and BuildLobby, so the lobby finds
    // them when it is built. The account starts with 1000 coins and the given gems. With withStore
    // false no LocalStore exists and the store pointer stays null, so such a test must not use it.
    void Open(int gem = 100, bool withStore = true) {
        world.AddSystem<BackendSystem>(backend);
        if (withStore) {
            LocalStoreOptions options;
            options.dataFolder = temp.path / "store";
            std::filesystem::create_directories(*options.dataFolder);
            store = &world.AddSystem<LocalStore>(options);
        }
        world.CreateObject("GameServerMgr").AddComponent<GameServerMgr>().localUserId = "u1";
        SignIn(Account({1}, 1000, gem));
        BuildLobby();
        lobby.manager->EnterLobby();
        Frames(0.1f);
    }
    // Works only from the home screen, because the button it presses belongs to that screen. A
    // failed press is recorded without stopping the test, so callers assert the returned pointer
    // before using it.
    ScreenShop* OpenShop() {
        EXPECT_TRUE(UISystem::Of(world).Press("UILobby/Screens/ScreenHome/Navigation/BtnShop"));
        Frames(0.6f);
        return lobby.manager->GetScreen<ScreenShop>();
    }
    // Copies the mirror's account as it is now and changes coins and gems only, so a reply built
    // from it leaves the rest of the account alone. The copy is taken when the reply is built, not
    // when it is delivered.
    GSUserData After(int coin, int gem) {
        GSUserData data = *mirror->UserData();
        data.coin = coin;
        data.gem = gem;
        return data;
    }
    // A running total since the fixture was made, as the list of calls is not cleared between
    // steps. A later check that expects the same number again therefore proves that nothing new
    // was sent.
    int Calls(const std::string& key) const {
        int n = 0;
        for (const auto& c : backend->calls) n += c.key == key;
        return n;
    }
};

// The world is kept apart from the gtest base so that a test can also make a ShopWorld of its own,
// as the developer panel test does for each flag value. gtest builds a new Shop for each test, so
// no account or pending purchase carries over.
struct Shop : ::testing::Test, ShopWorld {};

TEST_F(Shop, HomeOpensTheShopWithEverySectionFilledAndBackReturns) {
    Open();
    ScreenShop* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(lobby.manager->GetCurrentScreen(), shop);
    ASSERT_EQ(shop->uiDiamondsItems.size(), 4u);
    EXPECT_EQ(shop->uiDiamondsItems[1]->tmpAmount->text(), "200");
    EXPECT_EQ(shop->uiDiamondsItems[1]->tmpPrice->text(), "$4.99") << "the store's price text";
    ASSERT_EQ(shop->uiCoinsItems.size(), 3u);
    EXPECT_EQ(shop->uiCoinsItems[0]->tmpAmount->text(), "500");
    EXPECT_EQ(shop->uiCoinsItems[0]->tmpPrice->text(), "50");
    // The box is searched for by id, not by position. Without this flag a missing gold box would
    // skip the checks inside the loop and the test would still pass.
    bool gold = false;
    for (auto& item : shop->uiBoxesItems)
        if (item->itemId == 4) {
            gold = true;
            EXPECT_EQ(item->tmpName->text(), "Gold Box");
            EXPECT_NE(item->tmpToken->text().find(" TOKENS"), std::string::npos);
        }
    EXPECT_TRUE(gold);
    // The sections stand side by side on one page.
    for (int i = 1; i < ScreenShop::kTabCount; ++i)
        EXPECT_GT(shop->sections[i]->anchoredPosition().x, shop->sections[i - 1]->anchoredPosition().x);
    EXPECT_TRUE(UISystem::Of(world).Press("UILobby/Screens/ScreenShop/BtnBack"));
    EXPECT_EQ(lobby.manager->GetCurrentScreen()->GetScreenType(), "ScreenHome");
}

TEST_F(Shop, AGemPackTheStoreDoesNotListShowsPriceZero) {
    Open(100, false);
    ScreenShop* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    for (auto& item : shop->uiDiamondsItems) EXPECT_EQ(item->tmpPrice->text(), "0");
}

TEST_F(Shop, OnlyTheShopsGemPacksAreRegisteredAndAPurchaseWaitsForTheBackend) {
    Open();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->products().size(), 4u);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the id has this prefix; otherwise the result is npos.
    for (const StoreProduct& p : store->products()) EXPECT_EQ(p.id().rfind("kestrel.gem_", 0), 0u) << p.id();
    ScreenShop* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    // One backend reply, with the gem balance expected after it from a start of 100 and the number
    // of purchases the store should still hold.
    struct Case {
        BackendReply reply;
        int gemShown;
        std::size_t pendingAfter;
    };
    // The quantity is there to tell a sum from a balance: adding three packs of 200 to the
    // starting 100 would give 700, while taking the reply's gem field gives 300.
    BackendReply credited = FakeBackendClient::Ok(
        {}, {{"boughtItems", {{{"shortCode", "GEM_PACK_200"}, {"quantity", 3}}}}, {"gem", 300}});
    BackendReply used = FakeBackendClient::Error({{"code", "RECEIPT_USED"}}, {});
    // This reply is an error and still carries a balance, so the client has to read gem from a
    // refused purchase too and not only from a successful one.
    used.httpStatus = 409;
    used.body["gem"] = 300;
    BackendReply unreachable = BackendReply::Failure("UNREACHABLE", "no answer");
    BackendReply forged = FakeBackendClient::Error({{"code", "RECEIPT_INVALID"}});
    const Case cases[] = {
        {unreachable, 100, 1},  // kept for the next start
        {credited, 300, 0},     // the backend's balance, not 100 + 3 packs
        {used, 300, 0},         // credited before: finished with the balance
        {forged, 100, 0},       // refused for good: finished without credit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.ErrorsJSONString());
        // Each case starts from 100 gems and an empty pending list. The unreachable case leaves
        // its purchase in the store, and with one pending the next Buy would send that receipt
        // again instead of making a new purchase. The loop ends because confirming a product takes
        // it off the list.
        mirror->ApplyGemBalance(100);
        while (!store->pendingPurchases().empty())
            store->ConfirmPendingPurchase(store->pendingPurchases()[0].productId);
        const std::size_t calls = backend->calls.size();
        shop->uiDiamondsItems[1]->Buy();
        Frames(0.05f);
        ASSERT_EQ(backend->calls.size(), calls + 1);
        EXPECT_EQ(backend->last().kind, "purchase");
        EXPECT_EQ(store->pendingPurchases().size(), 1u)
            << "not confirmed to the store before the backend answers";
        EXPECT_EQ(mirror->UserData()->gem, 100);
        backend->Answer(c.reply);
        Frames(0.05f);
        EXPECT_EQ(mirror->UserData()->gem, c.gemShown);
        EXPECT_EQ(store->pendingPurchases().size(), c.pendingAfter);
    }

    // A purchase left pending in this run is sent again at the next buy, instead of a new one.
    mirror->ApplyGemBalance(100);
    shop->uiDiamondsItems[1]->Buy();
    Frames(0.05f);
    backend->Answer(unreachable);
    Frames(0.05f);
    ASSERT_EQ(store->pendingPurchases().size(), 1u);
    // The key of a purchase call identifies its receipt. The next tap is on pack 2, so an equal
    // key afterwards proves that the purchase left over from pack 1 went out and no new one was
    // made.
    const std::string signature = backend->last().key;
    shop->uiDiamondsItems[2]->Buy();
    Frames(0.05f);
    EXPECT_EQ(backend->last().kind, "purchase");
    EXPECT_EQ(backend->last().key, signature) << "the same receipt";
    backend->Answer(credited);
    Frames(0.05f);
    EXPECT_TRUE(store->pendingPurchases().empty());
    EXPECT_EQ(mirror->UserData()->gem, 300);
}

TEST_F(Shop, GemPricesAreCheckedBeforeAskingAndAReplyReplacesTheAccount) {
    Open(50);
    ScreenShop* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    // Exactly the price: asked.
    EXPECT_TRUE(shop->BuyCoinPack(1, 50));
    ASSERT_EQ(Calls("BUY_COIN_PACK"), 1);
    EXPECT_EQ(backend->last().attributes["packId"], 1);
    backend->Answer(FakeBackendClient::Response({{"statusCode", 200}, {"playerData", After(1500, 0)}}));
    Frames(0.05f);
    EXPECT_EQ(mirror->UserData()->coin, 1500);
    EXPECT_EQ(mirror->UserData()->gem, 0);
    // Too few: nothing asked, the more-gems popup instead, whose pack leads to the gem section.
    EXPECT_FALSE(shop->BuyCoinPack(2, 100));
    // The reply above left 0 gems, so the prices of 100 and 150 are both out of reach. A false
    // return means no request was sent, which the two call counts below confirm.
    EXPECT_FALSE(shop->BuyBox(4, 150));
    EXPECT_EQ(Calls("BUY_COIN_PACK"), 1);
    EXPECT_EQ(Calls("BUY_CRATE"), 0);
    PopupMoreGems* more = lobby.manager->FindPopup<PopupMoreGems>();
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(more->IsShown());
    // Choosing a pack in the popup closes it and moves the shop behind it to the gem section; the
    // frames that follow give both time to happen.
    more->ShowGems();
    Frames(0.6f);
    EXPECT_FALSE(more->IsShown());
    EXPECT_EQ(shop->tabIndex, ScreenShop::kGems);
    // A refusal changes nothing.
    mirror->ApplyPlayerData(After(1500, 500));
    EXPECT_TRUE(shop->BuyCoinPack(3, 220));
    // The refusal carries an account with 0 coins and 0 gems on purpose. The balance staying at
    // 500 shows that statusCode is checked before playerData is applied, and that the price of 220
    // is not taken off in advance.
    backend->Answer(FakeBackendClient::Response({{"statusCode", 402}, {"playerData", After(0, 0)}}));
    Frames(0.05f);
    EXPECT_EQ(mirror->UserData()->gem, 500);
}

TEST_F(Shop, ABoughtBoxIsOpenedAtOnce) {
    Open(200);
    ScreenShop* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    std::vector<int> opened;
    // Replacing the shop's callback records the ids of the boxes handed over for opening, so the
    // test can check that it ran once and for the right box.
    shop->openBox = [&](const GSOpenBox&, int boxId) { opened.push_back(boxId); };
    EXPECT_TRUE(shop->BuyBox(4, 150));
    ASSERT_EQ(Calls("BUY_CRATE"), 1);
    EXPECT_EQ(backend->last().attributes["crateId"], 4);
    backend->Answer(FakeBackendClient::Response({{"statusCode", 200}, {"playerData", After(1000, 50)}}));
    Frames(0.05f);
    // The successful BUY_CRATE reply sets off this second request without another tap. The gems
    // were spent in the first step, 200 - 150 = 50, so the box is opened with byGem 0. Its own
    // reply then brings the coins to 1000 + 120 = 1120.
    ASSERT_EQ(Calls("OPEN_BOX"), 1);
    EXPECT_EQ(backend->last().attributes["boxID"], 4);
    EXPECT_EQ(backend->last().attributes["byGem"], 0);
    GSOpenBox box;
    box.boxId = 4;
    box.coinReceived = 120;
    box.heroIdReceivedCard = 1;
    box.cardNumReceived = 3;
    backend->Answer(FakeBackendClient::Response(
        {{"statusCode", 200}, {"boxData", box}, {"playerData", After(1120, 50)}}));
    Frames(0.05f);
    EXPECT_EQ(opened, std::vector<int>{4});
    EXPECT_EQ(shop->lastBoxText, "Gold Box: 120 coins, 3 Tom cards");
    EXPECT_EQ(mirror->UserData()->coin, 1120);
}

TEST_F(Shop, ADailyBoxIsTakenAtOnceAndOfferedAgainWhenItsRequestFails) {
    Open();
    GSAuthenticateData data = Account({1}, 1000, 100);
    // The index is the position of the daily item and the value is the box id, so buying position
    // 1 must ask for box 3. Signing in again before the shop is opened puts these rewards in the
    // mirror that the shop reads.
    data.dailyReward.rewards = {2, 3};
    SignIn(data);
    ScreenShop* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    ASSERT_NE(shop->DailyItem(1), nullptr);
    struct Case {
        const char* name;
        BackendReply reply;
        bool takenAfter;
    };
    GSOpenBox box;
    box.coinReceived = 40;
    // When there is no answer or a server error the box goes back on offer. A 403 keeps it taken
    // just as a real grant does, although it brings no coins.
    const Case cases[] = {
        {"no answer", BackendReply::Failure("UNREACHABLE", "down"), false},
        {"server error", FakeBackendClient::Error({{"code", "INTERNAL"}}), false},
        {"already taken on the server", FakeBackendClient::Response({{"statusCode", 403}}), true},
        {"given",
         FakeBackendClient::Response(
             {{"statusCode", 200}, {"boxData", box}, {"playerData", After(1040, 100)}}),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Signing in again gives both rewards back, undoing what the previous case took, and
        // OnShow brings the items in line with the mirror. Without the two, the assertion below
        // would fail after the first case that ends taken.
        SignIn(data);
        shop->OnShow();
        UIShopItem& item = *shop->DailyItem(1);
        ASSERT_FALSE(item.Taken());
        EXPECT_TRUE(shop->BuyDaily(1));
        EXPECT_TRUE(item.Taken()) << "shown taken at once";
        EXPECT_FALSE(shop->BuyDaily(1)) << "not asked twice";
        EXPECT_EQ(backend->last().attributes["boxID"], 3);
        backend->Answer(c.reply);
        Frames(0.05f);
        EXPECT_EQ(item.Taken(), c.takenAfter);
        shop->OnShow();  // the shop shown again keeps what the mirror says
        EXPECT_EQ(shop->DailyItem(1)->Taken(), c.takenAfter);
        EXPECT_FALSE(shop->DailyItem(0)->Taken());
    }
    // Holds because the granting case comes last: each sign-in puts the coins back to 1000, and
    // only that reply adds the 40.
    EXPECT_EQ(mirror->UserData()->coin, 1040);
}

TEST_F(Shop, TabsCentreTheirSectionWithinThePageAndTheHighlightFollows) {
    Open();
    ScreenShop* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    // PageX is 0 at the start of the page and falls below 0 as the page moves on, so a position
    // further along is a smaller number.
    EXPECT_EQ(shop->IndexAtPageX(0), 0);
    EXPECT_EQ(shop->IndexAtPageX(-32.5f), 0) << "at the start the first tab";
    // Any start above 0 lets the first comparison pass, since PageX is at most 0. Tab 0 is visited
    // last and left out of the comparison because it moves the page back.
    float last = 1;
    for (int tab : {1, 2, 3, 4, 0}) {
        SCOPED_TRACE(tab);
        shop->ShowTab(tab);
        Frames(0.6f);
        EXPECT_NEAR(shop->PageX(), shop->TargetX(tab), 0.5f);
        EXPECT_LE(shop->PageX(), 0);
        if (tab != 0) {
            EXPECT_LE(shop->PageX(), last + 0.5f) << "further tabs, further along";
        }
        last = shop->PageX();
        // Compared with the section at the tab's exact target, not with the tab number, so this
        // only shows that stopping within the 0.5 tolerance does not change the section. The next
        // test ties positions to tab numbers.
        EXPECT_EQ(shop->IndexAtPageX(shop->PageX()), tab == 0 ? 0 : shop->IndexAtPageX(shop->TargetX(tab)));
    }
    EXPECT_EQ(shop->PageX(), 0);
    // The top bar's gem button opens the shop at its gem section.
    EXPECT_TRUE(UISystem::Of(world).Press("UILobby/Screens/ScreenShop/BtnBack"));
    EXPECT_TRUE(UISystem::Of(world).Press("UILobby/Bar/TopBar/Currencies/Gem/BtnMore"));
    Frames(0.6f);
    EXPECT_EQ(shop->tabIndex, ScreenShop::kGems);
}

// The page through the pointer: drags (one starting on a buy button), the wheel and the tabs,
// with the highlight on the section in view after each.
TEST_F(Shop, ThePageScrollsByDragAndWheelAndTheTabsStayInStep) {
    Open();
    ScreenShop* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    UISystem& ui = UISystem::Of(world);
    const std::string root = "UILobby/Screens/ScreenShop/";
    auto tabLabel = [&](int tab) {
        return shop->tabButtons[static_cast<std::size_t>(tab)]->gameObject().GetComponentInChildren<Text>();
    };
    // Waits long enough for a tab's move to end, then works out the section from the page position
    // alone and checks that the highlight and the colour of each tab label agree with it. The
    // index is returned so that callers can also check which section it is.
    auto inStep = [&] {
        Frames(0.6f);
        const int index = shop->IndexAtPageX(shop->PageX());
        EXPECT_EQ(shop->highlighted(), index);
        const Color yellow{1, 0.86f, 0.2f, 1};
        for (int tab = 0; tab < ScreenShop::kTabCount; ++tab)
            EXPECT_EQ(tabLabel(tab)->color(), tab == index ? yellow : Color::White()) << tab;
        return index;
    };
    EXPECT_EQ(inStep(), 0);
    // The drag below is 500 long and must move the page by more than 300, so the page needs that
    // much room or it would stop at its end first.
    ASSERT_GT(shop->scrollRect->maxOffset(), 600) << "the page is wider than the screen";

    // A drag from a gem pack's buy button: the page follows, nothing is bought.
    const float start = shop->PageX();
    EXPECT_TRUE(ui.Drag(root + "Page/Content/Sections/SectionGems/Item0/BtnBuy", {0, 0}, {-500, 0}, 10));
    EXPECT_LT(shop->PageX(), start - 300);
    // A press on the buy button would leave a pending purchase, another screen or a dialog. The
    // absence of all three shows that the gesture was taken as a scroll.
    EXPECT_TRUE(store->pendingPurchases().empty());
    EXPECT_EQ(lobby.manager->GetCurrentScreen(), shop);
    EXPECT_FALSE(DialogManager::Ensure(world).IsShowing());
    const int afterDrag = inStep();
    EXPECT_GT(afterDrag, 0);

    // The wheel: three notches on, then back past the start (clamped at 0).
    const glm::vec2 page = ui.ScreenCenterOf(root + "Page");
    const float beforeWheel = shop->PageX();
    EXPECT_TRUE(ScrollView::WheelAt(ui, page, 3));
    // Positive notches move the page on, so PageX drops by one wheel step for each. The exact
    // figure needs three whole steps of room left after the drag; otherwise the page would be
    // clamped at its end.
    EXPECT_FLOAT_EQ(shop->PageX(), beforeWheel - 3 * ScrollView::kWheelStep);
    inStep();
    EXPECT_TRUE(ScrollView::WheelAt(ui, page, -1000));
    EXPECT_EQ(shop->PageX(), 0);
    EXPECT_EQ(inStep(), 0);
    // A drag far past the end stops at the page's end.
    ui.Drag(root + "Page", {400, 0}, {-4000, 0}, 12);
    // PageX is the scroll offset with its sign turned, so the far end of the page is minus the
    // largest offset.
    EXPECT_FLOAT_EQ(shop->PageX(), -shop->scrollRect->maxOffset());
    EXPECT_EQ(inStep(), ScreenShop::kTabCount - 1) << "the last section in view";

    // Each tab tapped brings its section into view and gets the highlight.
    for (int tab : {ScreenShop::kGems, ScreenShop::kDaily, ScreenShop::kCoins, ScreenShop::kOffers}) {
        SCOPED_TRACE(tab);
        EXPECT_TRUE(ui.Press(root + "Tabs/Tab" + tabLabel(tab)->text()));
        EXPECT_EQ(inStep(), tab);
        EXPECT_NEAR(shop->PageX(), shop->TargetX(tab), 0.5f);
    }
    // A drag during a tab's move takes over: the page stays where the finger left it.
    EXPECT_TRUE(ui.Press(root + "Tabs/TabBoxes"));
    // Much shorter than the 0.6 s the other steps allow for a move, so the drag begins while the
    // page is still on its way to the Boxes section.
    Frames(0.1f);
    ui.Drag(root + "Page", {0, 0}, {200, 0}, 4);
    // Read as soon as the drag ends. inStep then runs another 0.6 s, in which a tab move that was
    // still active would shift the page; the last check adds that it stopped well short of the
    // tab's target.
    const float dropped = shop->PageX();
    inStep();
    EXPECT_EQ(shop->PageX(), dropped);
    EXPECT_GT(shop->PageX(), shop->TargetX(ScreenShop::kBoxes) + 100);
}

TEST_F(Shop, ADailyBoxSparklesWhileItCanBeTakenAndNotOnTheLowPreset) {
    Open();
    GSAuthenticateData data = Account({1}, 1000, 100);
    data.dailyReward.rewards = {2, 3};
    SignIn(data);
    ScreenShop* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    UIShopItem* daily = shop->DailyItem(0);
    ASSERT_TRUE(daily && !daily->Taken() && daily->particles);
    UIShopParticles& fx = *daily->particles;
    GameObject& group = fx.rtParticles->gameObject();
    EXPECT_TRUE(group.activeInHierarchy());
    RectTransform& star = RectTransform::Of(fx.sparkles[0]->gameObject());
    // Copied before the frames run, so that it holds the old position to measure the star's
    // movement against.
    const glm::vec2 at = star.anchoredPosition();
    Frames(0.3f);
    EXPECT_GT(glm::distance(at, star.anchoredPosition()), 5.0f) << "the stars move";
    EXPECT_GT(fx.sparkles[0]->color().a, 0.0f);
    for (auto& coin : shop->uiCoinsItems) EXPECT_FALSE(coin->particles) << "only daily boxes sparkle";

    // The preset decides at the next frame: none on Low, back on Medium.
    GraphicsQuality& quality = world.GetOrAddService<GraphicsQuality>();
    // The expected state flips at every step, starting from the visible state checked above, so no
    // step can pass on what the previous one left behind. Levels 0 and 1 hide the stars, 2 and 3
    // show them.
    for (auto [level, shown] : {std::pair{0, false}, {2, true}, {1, false}, {3, true}}) {
        quality.SetLevel(level);
        Frames(0.05f);
        EXPECT_EQ(group.activeInHierarchy(), shown) << "level " << level;
    }
    // Taken: off at once, and it stays off when the shop comes back.
    ASSERT_TRUE(shop->BuyDaily(0));
    // No frame has run since the purchase, so the group must be switched off inside BuyDaily.
    // activeSelf looks at the group's own switch and is not affected by a hidden parent. The
    // request is never answered, so the box is still marked taken when the shop is opened again.
    EXPECT_FALSE(group.activeSelf());
    EXPECT_TRUE(UISystem::Of(world).Press("UILobby/Screens/ScreenShop/BtnBack"));
    OpenShop();
    EXPECT_FALSE(fx.shown());
    EXPECT_FALSE(group.activeSelf());
    ASSERT_NE(shop->DailyItem(1), nullptr);
    EXPECT_TRUE(shop->DailyItem(1)->particles->shown()) << "the next box still sparkles";
}

TEST_F(Shop, SoundAndMusicSwitchesActAtOnceAndOutliveTheRun) {
    Open();
    EXPECT_TRUE(UISystem::Of(world).Press("UILobby/Bar/TopBar/Buttons/BtnSettings"));
    PopupSettings* settings = lobby.manager->FindPopup<PopupSettings>();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->IsShown());
    SettingsStore& stored = *world.GetService<SettingsStore>();
    AudioSystem& audio = AudioSystem::Of(world);
    EXPECT_TRUE(settings->isSoundOn);
    EXPECT_TRUE(settings->imgSoundOn->activeSelf());

    EXPECT_TRUE(UISystem::Of(world).Press("UILobby/Popups/PopupSettings/Content/BtnSound/Switch"));
    EXPECT_FALSE(settings->isSoundOn);
    EXPECT_TRUE(settings->imgSoundOff->activeSelf());
    EXPECT_FALSE(settings->imgSoundOn->activeSelf());
    // The setting stores the opposite of the switch: 1 means muted, while isSoundOn is true when
    // it is audible. The icons, the stored value and the audio bus must all change with the one
    // press.
    EXPECT_EQ(stored.GetInt(PopupSettings::IS_MUTE_SOUND), 1);
    EXPECT_TRUE(audio.BusMuted(AudioBus::Effects));
    EXPECT_TRUE(UISystem::Of(world).Press("UILobby/Popups/PopupSettings/Content/BtnSound/Switch"));
    EXPECT_TRUE(settings->imgSoundOn->activeSelf()) << "twice: back where it started";
    EXPECT_EQ(stored.GetInt(PopupSettings::IS_MUTE_SOUND), 0);
    EXPECT_FALSE(audio.BusMuted(AudioBus::Effects));

    // Music is left muted while sound is back on, so the two settings differ and the second world
    // below would show it if they were mixed up.
    settings->OnBtnMusicClicked();
    EXPECT_TRUE(audio.BusMuted(AudioBus::Music));

    // The next run reads the same folder: music off, sound on.
    World next;
    // The first world is still alive here, so its switches must already have written their values
    // to the folder and cannot leave that to shutdown.
    next.AddService<SettingsStore>(temp.path);
    PopupSettings::ApplyStored(next);
    EXPECT_TRUE(AudioSystem::Of(next).BusMuted(AudioBus::Music));
    EXPECT_FALSE(AudioSystem::Of(next).BusMuted(AudioBus::Effects));

    // A stored 2 is not "muted".
    World odd;
    // The folder still holds 1 for music until this line writes 2. The bus ending up audible
    // therefore shows that only 1 counts as muted, not any value other than zero.
    odd.AddService<SettingsStore>(temp.path).SetInt(PopupSettings::IS_MUTE_MUSIC, 2);
    PopupSettings::ApplyStored(odd);
    EXPECT_FALSE(AudioSystem::Of(odd).BusMuted(AudioBus::Music));

    EXPECT_TRUE(UISystem::Of(world).Press("UILobby/Popups/PopupSettings/Content/BtnHide"));
    EXPECT_FALSE(settings->IsShown());
}

TEST_F(Shop, GraphicsButtonsSelectTheirPresetAndKeepIt) {
    Open();
    EXPECT_TRUE(UISystem::Of(world).Press("UILobby/Bar/TopBar/Buttons/BtnSettings"));
    EXPECT_TRUE(UISystem::Of(world).Press("UILobby/Popups/PopupSettings/Content/BtnGraphics"));
    // The buttons do not map to consecutive levels: the second gives 2 and the fourth gives 5.
    // Each press must reach both the running service and the stored setting before another frame
    // runs.
    const std::pair<const char*, int> buttons[] = {
        {"BtnLow", 0}, {"BtnMedium", 2}, {"BtnHigh", 3}, {"BtnUltra", 5}};
    for (auto [name, level] : buttons) {
        EXPECT_TRUE(
            UISystem::Of(world).Press(std::string("UILobby/Popups/PopupGraphicsQuality/Content/") + name))
            << name;
        ASSERT_NE(world.GetService<GraphicsQuality>(), nullptr);
        EXPECT_EQ(world.GetService<GraphicsQuality>()->level(), level);
        EXPECT_EQ(world.GetService<SettingsStore>()->GetInt(GraphicsQuality::kSettingKey), level);
    }
}

}  // namespace
}  // namespace kestrel

namespace kestrel {
namespace {

struct ScriptActions : Shop {
    // ok is false both for a refusal and for an action that has not replied, and the call count
    // tells them apart: 1 against 0. It also exposes an action that replies twice.
    struct Answer {
        int calls = 0;
        bool ok = false;
        nlohmann::json answer;
    };
    // Calls the action as a script would and collects its reply. Actions that refuse on the client
    // need no backendAnswer; for the others it is delivered after the first frames, by which time
    // the request must have been sent, and further frames let the reply travel back.
    Answer Run(void (*action)(World&, const ShopScriptActions::Args&, ShopScriptActions::Reply),
               ShopScriptActions::Args args, std::optional<BackendReply> backendAnswer = std::nullopt) {
        Answer a;
        action(world, args, [&a](bool ok, nlohmann::json answer) {
            ++a.calls;
            a.ok = ok;
            a.answer = std::move(answer);
        });
        Frames(0.05f);
        if (backendAnswer) {
            backend->Answer(*backendAnswer);
            Frames(0.05f);
        }
        return a;
    }
};

TEST_F(ScriptActions, ShopActionsDoWhatTheButtonsDoAndAnswerOnce) {
    Open(120);
    EXPECT_EQ(ShopScriptActions::All().size(), 6u);
    // Refused before anything is asked.
    for (auto [args, wanted] : {std::pair{ShopScriptActions::Args{"x"}, "PACK"}, {{"99"}, "no coin pack"}}) {
        // One argument is not a number and the other names no pack. Both must be answered although
        // no backend reply is supplied, so the action has to check its arguments by itself.
        Answer a = Run(&ShopScriptActions::BuyCoins, args);
        EXPECT_EQ(a.calls, 1);
        EXPECT_FALSE(a.ok);
        EXPECT_NE(a.answer["error"].get<std::string>().find(wanted), std::string::npos) << a.answer.dump();
    }
    Answer poor = Run(&ShopScriptActions::BuyBox, {"4"});  // 150 gems
    EXPECT_FALSE(poor.ok);
    // 120 gems do not cover the 150 asked, and the refusal names the price so that a script can
    // tell why it failed.
    EXPECT_EQ(poor.answer["price"], 150);
    EXPECT_EQ(Calls("BUY_CRATE"), 0);

    // Pack 2 costs 100 gems, so 120 - 100 leaves the 20 in this reply. That is also what makes
    // pack 1, at 50, too expensive further down.
    Answer coins = Run(&ShopScriptActions::BuyCoins, {"2"},
                       FakeBackendClient::Response({{"statusCode", 200}, {"playerData", After(2200, 20)}}));
    EXPECT_EQ(coins.calls, 1);
    EXPECT_TRUE(coins.ok) << coins.answer.dump();
    EXPECT_EQ(coins.answer["playerData"]["coin"], 2200);
    // The test never opened the shop, so the action itself must have brought the screen up.
    EXPECT_EQ(lobby.manager->GetCurrentScreen()->GetScreenType(), "ScreenShop");
    EXPECT_EQ(mirror->UserData()->gem, 20);

    Answer refused = Run(&ShopScriptActions::BuyCoins, {"1"});
    EXPECT_EQ(Calls("BUY_COIN_PACK"), 1) << "20 gems: not enough for pack 1";
    EXPECT_FALSE(refused.ok);

    Answer mute = Run(&ShopScriptActions::Mute, {"music"});
    EXPECT_TRUE(mute.ok);
    EXPECT_EQ(mute.answer["music"], "off");
    EXPECT_EQ(mute.answer["sound"], "on");
    EXPECT_EQ(world.GetService<SettingsStore>()->GetInt(PopupSettings::IS_MUTE_MUSIC), 1);
    // Unlike the switch in the settings popup, the action sets the muted state instead of toggling
    // it, so a script can repeat it without turning the music back on.
    EXPECT_EQ(Run(&ShopScriptActions::Mute, {"music"}).answer["music"], "off")
        << "muting twice keeps it muted";
    EXPECT_FALSE(Run(&ShopScriptActions::Mute, {"all"}).ok);
}

TEST_F(ScriptActions, BuyGemsAnswersWithTheCreditedBalance) {
    Open(10);
    Answer unknown = Run(&ShopScriptActions::BuyGems, {"kestrel.gem_9"});
    EXPECT_FALSE(unknown.ok);
    // The list of bought items is empty, so the 44 can come only from the reply's gem field.
    Answer a = Run(&ShopScriptActions::BuyGems, {"kestrel.gem_34"},
                   FakeBackendClient::Ok({}, {{"boughtItems", nlohmann::json::array()}, {"gem", 44}}));
    EXPECT_EQ(a.calls, 1);
    EXPECT_TRUE(a.ok) << a.answer.dump();
    EXPECT_EQ(a.answer["gem"], 44);
    EXPECT_EQ(mirror->UserData()->gem, 44);
    Answer forged = Run(&ShopScriptActions::BuyGems, {"kestrel.gem_34"},
                        FakeBackendClient::Error({{"code", "RECEIPT_INVALID"}}));
    EXPECT_EQ(forged.calls, 1);
    EXPECT_FALSE(forged.ok);
    EXPECT_EQ(mirror->UserData()->gem, 44);
}

TEST_F(ScriptActions, DailyBoxTakesTheFirstOneLeft) {
    Open();
    GSAuthenticateData data = Account({1}, 1000, 100);
    // A 0 marks a position whose box is gone, so the action has to skip to position 1 and ask for
    // box 2. Once that is granted no position is left, and the second run is refused.
    data.dailyReward.rewards = {0, 2};
    SignIn(data);
    GSOpenBox box;
    box.coinReceived = 30;
    Answer a = Run(&ShopScriptActions::DailyBox, {},
                   FakeBackendClient::Response(
                       {{"statusCode", 200}, {"boxData", box}, {"playerData", After(1030, 100)}}));
    EXPECT_TRUE(a.ok) << a.answer.dump();
    EXPECT_EQ(backend->last().attributes["boxID"], 2) << "position 0 was taken already";
    EXPECT_FALSE(Run(&ShopScriptActions::DailyBox, {}).ok) << "none left";
}

}  // namespace
}  // namespace kestrel

namespace kestrel {
namespace {

TEST_F(Shop, TheDeveloperPanelNeedsTheDeviceFlagAndTheBackendsConsent) {
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag ? "flag set" : "no flag");
        // A separate world for each flag value; the fixture's own world is never opened here.
        ShopWorld f;
        // Set before Open so that the flag is already stored when the lobby and its settings popup
        // are built.
        f.world.GetService<SettingsStore>()->SetInt(PopupCheat::kDeveloperFlag, flag ? 1 : 0);
        f.Open();
        EXPECT_TRUE(UISystem::Of(f.world).Press("UILobby/Bar/TopBar/Buttons/BtnSettings"));
        PopupSettings* settings = f.lobby.manager->FindPopup<PopupSettings>();
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->btnDeveloper->gameObject().activeSelf(), flag);
        // Press reports failure for a hidden button, so without the flag the panel cannot be
        // reached through the popup either.
        EXPECT_EQ(UISystem::Of(f.world).Press("UILobby/Popups/PopupSettings/Content/BtnDeveloper"), flag);
        if (!flag) continue;
        PopupCheat* cheat = f.lobby.manager->FindPopup<PopupCheat>();
        ASSERT_NE(cheat, nullptr);
        ASSERT_TRUE(cheat->IsShown());

        // A backend without --dev-requests refuses: shown, nothing changes.
        EXPECT_TRUE(UISystem::Of(f.world).Press("UILobby/Popups/PopupCheat/Content/BtnCoins"));
        EXPECT_EQ(f.backend->last().key, "ADD_GOLD");
        EXPECT_EQ(f.backend->last().attributes["coin"], 1000);
        BackendReply off = FakeBackendClient::Error({{"code", "DEV_DISABLED"}});
        off.httpStatus = 403;
        f.backend->Answer(off);
        f.Frames(0.05f);
        EXPECT_EQ(DialogManager::Ensure(f.world).ToastText(), "Developer requests are off on this server");
        EXPECT_EQ(f.mirror->UserData()->coin, 1000);
        EXPECT_EQ(f.Calls("GET_PLAYER_DATA"), 0);

        // Granted: the account is read again and shown.
        EXPECT_TRUE(UISystem::Of(f.world).Press("UILobby/Popups/PopupCheat/Content/BtnCoins"));
        // This reply carries no account data, so the new balance can come only from the
        // GET_PLAYER_DATA request that follows, whose answer holds 1000 + 1000 = 2000 coins.
        f.backend->Answer(FakeBackendClient::Ok({}));
        f.Frames(0.05f);
        ASSERT_EQ(f.backend->last().key, "GET_PLAYER_DATA");
        f.backend->Answer(FakeBackendClient::Response({{"userData", f.After(2000, 100)}}));
        f.Frames(0.05f);
        EXPECT_EQ(f.mirror->UserData()->coin, 2000);
    }
}

}  // namespace
}  // namespace kestrel
