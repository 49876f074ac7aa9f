// The game-server client driven through a World against a real backend on loopback.
#include "BackendHarness.h"
#include "character/HeroTemplateConfigs.h"
#include "data/ResponseLeaderboard.h"
#include "data/ShopConfigs.h"
#include "foundation/KestrelConfig.h"
#include "foundation/TutorialContant.h"
#include "gameserver/GSBoxMgrAPI.h"
#include "gameserver/GSHeroesMgrAPI.h"
#include "gameserver/GSLeaderboardMgrAPI.h"
#include "gameserver/GSPlayerMgrAPI.h"
#include "gameserver/GameServerMgr.h"
#include "gameserver/UIDataMgr.h"
#include "lobby/framework/UIManager.h"
#include "lobby/home/LobbyBuilder.h"
#include "lobby/settings/PopupSettings.h"
#include "lobby/shop/IapPurchaser.h"
#include "lobby/shop/ShopScriptActions.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendSystem.h"
#include "platform/base/SettingsStore.h"
#include "platform/core/World.h"
#include "platform/store/LocalStore.h"
#include "platform/ui/UISystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

namespace kestrel::test {

namespace {
// A fresh folder of this test's own, removed with it.
struct Folder : TempDir {
    Folder() : TempDir("kestrel-client") {}
};

// One game client: its world, backend client, local store and managers.
struct ClientWorld {
    // Members are built in this order and destroyed in reverse. The folder has to outlive the
    // world whose settings lie in it, and the references below point to objects that the world
    // owns, so they are valid only as long as it is.
    Folder folder;
    World world;
    std::shared_ptr<kestrel::BackendClient> backend;
    SettingsStore& settings;
    KestrelConfig& config;
    LocalStore& store;
    UIDataMgr& mirror;
    GameServerMgr& session;

    // Puts each manager on an object of its own in this world. The returned reference belongs to
    // the world.
    template <class T>
    T& Add() {
        return world.CreateObject("manager").AddComponent<T>();
    }

    // The settings get a fresh folder with every client, but the store's folder comes from the
    // caller. Two clients given the same one, one after the other, share its purchases, as a
    // restarted game would.
    ClientWorld(int port, const std::string& deviceId, const std::filesystem::path& storeFolder)
        : backend(std::make_shared<kestrel::BackendClient>(Settings(port, deviceId))),
          settings(world.AddService<SettingsStore>(folder.path)),
          config(KestrelConfig::EnableCopy(world, KestrelConfig{})),
          store(world.AddSystem<LocalStore>(LocalStoreOptions{storeFolder, {}, {}})),
          mirror(Add<UIDataMgr>()),
          session(Add<GameServerMgr>()) {
        // The system and this struct share one backend client. Its replies reach their callbacks
        // while the world steps, which is why the tests wait by stepping frames and not by
        // sleeping.
        world.AddSystem<BackendSystem>(backend);
        mirror.LoadContent(ContentLoader::DefaultDir());
        mirror.InitData();
    }

    // Static because the constructor's initializer list calls it before the other members exist.
    static BackendSettings Settings(int port, const std::string& deviceId) {
        BackendSettings s;
        s.url = "http://127.0.0.1:" + std::to_string(port);
        s.deviceId = deviceId;
        return s;
    }

    // Steps frames until `done` holds; the backend answers on its own thread, so the wait is
    // bounded by a deadline rather than a frame count.
    bool StepUntil(const std::function<bool()>& done) {
        // The condition is tested first, so one that already holds costs no frame. Each step
        // advances the game by a sixtieth of a second without waiting that long in real time.
        // After 20 seconds the result is false, and the caller has to check it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            world.Step(1.0f / 60.0f);
            std::this_thread::yield();
        }
        return true;
    }

    // A new device through the tutorial's registration and the sign-in after it.
    void Bootstrap(const std::string& name, std::uint8_t hero) {
        // The optionals tell "no answer yet" from an answer of false. A fatal assertion in here
        // leaves only this function, so the calling test goes on with a client that isn't fully
        // signed in.
        std::optional<bool> oldPlayer;
        session.RegisterDeviceId(
            name, [] { ADD_FAILURE() << "registration failed"; }, [&](bool old) { oldPlayer = old; });
        ASSERT_TRUE(StepUntil([&] { return oldPlayer.has_value(); }));
        EXPECT_FALSE(*oldPlayer);
        std::optional<std::pair<bool, std::string>> created;
        session.InitiateAccount(hero, [&](bool ok, const std::string& text) { created.emplace(ok, text); });
        ASSERT_TRUE(StepUntil([&] { return created.has_value(); }));
        ASSERT_TRUE(created->first);
        // For a new account the text is the tutorial's result as JSON; for one that already exists
        // it is empty and there would be nothing to parse.
        tutorialResult = json::FromJsonText<GSBattleEnd>(created->second);
        settings.SetInt(TutorialContant::PREF_HERO_TUTORIAL, hero);
        session.Authenticate();
        // Both conditions are needed, since the tests read the mirror straight away. The wait
        // after this one leaves no call under way and no reply unread, so tests that count replies
        // start from zero.
        ASSERT_TRUE(StepUntil([&] { return session.IsAuthenticate() && mirror.userData; }));
        // The configuration request that follows, too.
        ASSERT_TRUE(StepUntil([&] { return backend->pendingCalls() == 0 && backend->readyReplies() == 0; }));
    }

    GSBattleEnd tutorialResult;
};
}  // namespace

TEST(ClientSession, NewDeviceBootstrapsAndTakesTheServerConfiguration) {
    Folder storeFolder;
    BackendHarness backend;
    ClientWorld client(backend.port, "device-bootstrap", storeFolder.path);
    client.Bootstrap("Hero-42", 2);

    EXPECT_EQ(client.tutorialResult.trophies, 12);
    // The tutorial's box must be the same one that the mirror shows in slot 0 after the sign-in,
    // which is checked further down.
    EXPECT_EQ(client.tutorialResult.boxDetail.boxId, 2);
    ASSERT_TRUE(client.mirror.userData);
    EXPECT_EQ(client.mirror.userData->displayName, "Hero-42");
    EXPECT_EQ(client.mirror.userData->IsInitiateAccount, 1);
    EXPECT_EQ(client.mirror.userData->coin, 160);
    EXPECT_EQ(client.mirror.userData->heroSelectedId, 2);
    // The configuration and the mirror have to agree on the user data, as code in the game reads
    // it through either of them.
    EXPECT_EQ(client.config.userData, client.mirror.userData);
    // Bootstrap registered with hero 2, so Jenny has data and Guzo, who wasn't chosen, has none.
    EXPECT_TRUE(client.mirror.heroesData->GetHeroData(HeroType::Jenny)->hasData);
    EXPECT_FALSE(client.mirror.heroesData->GetHeroData(HeroType::Guzo)->hasData);
    EXPECT_EQ(client.mirror.boxConfigs->GetGSBoxData(0).boxId, 2);

    // "STATCONFIG" was asked once and laid over the tables.
    ASSERT_TRUE(client.StepUntil([&] { return client.settings.GetInt(GameServerMgr::VERSION_CONFIG) == 1; }));
    EXPECT_TRUE(client.session.hasConfig);
    EXPECT_EQ(client.session.gsDataConfig.HeroesStats.size(), 8u);
    auto jenny = client.mirror.heroesData->GetHeroData(HeroType::Jenny);
    EXPECT_NE(jenny->StatsOfHero(), client.mirror.heroesStatsConfig->GetHeroStats(HeroType::Jenny, 1))
        << "the model holds the server's record now";
    EXPECT_EQ(jenny->StatsOfHero()->heroType, HeroType::Jenny);
    ASSERT_FALSE(client.config.botNameArray.empty());
    EXPECT_EQ(client.config.botNameArray.front(), "Ace");
    EXPECT_EQ(client.config.botNameArray.size(), 16u);

    // The same device later is an old player whose account exists.
    std::optional<bool> oldPlayer;
    // No failure callback is given, so a failed call would show up as the wait below running out.
    client.session.RegisterDeviceId("Hero-42", {}, [&](bool old) { oldPlayer = old; });
    ASSERT_TRUE(client.StepUntil([&] { return oldPlayer.has_value(); }));
    EXPECT_TRUE(*oldPlayer);
    std::optional<std::pair<bool, std::string>> again;
    // The account is there already, so this call succeeds with an empty text. There is no second
    // tutorial result that a caller could apply again.
    client.session.InitiateAccount(2, [&](bool ok, const std::string& text) { again.emplace(ok, text); });
    ASSERT_TRUE(client.StepUntil([&] { return again.has_value(); }));
    EXPECT_TRUE(again->first) << "an existing account (101) counts as created";
    EXPECT_EQ(again->second, "");
}

TEST(ClientSession, BattleEndBoxAndUpgradesReachTheMirror) {
    Folder storeFolder;
    BackendHarness backend;
    ClientWorld client(backend.port, "device-battle", storeFolder.path);
    client.Bootstrap("Hero-7", 1);
    auto& player = client.Add<GSPlayerMgrAPI>();
    auto& boxes = client.Add<GSBoxMgrAPI>();
    auto& heroes = client.Add<GSHeroesMgrAPI>();

    // A battle end, applied in the menu after the next sign-in.
    std::optional<GSBattleEnd> result;
    // The record has to name the account that presents it. With an empty id the backend would
    // refuse it as another account's, and the test would fail for the wrong reason.
    ASSERT_FALSE(client.session.localUserId.empty());
    const nlohmann::json proof = {
        {"record", backend.Record("client-battle", {{client.session.localUserId, 1}})}};
    // The claimed rank and the record's rank are both 1. The record is signed with the harness's
    // relay key, which this backend accepts.
    player.EndGame(1, "", proof, [&](const GSBattleEnd& r) { result = r; }, {});
    ASSERT_TRUE(client.StepUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->isEmpty);
    EXPECT_GT(result->trophies, 0);
    // Taken before the new sign-in. The wait below ends when the figure differs from this one,
    // which requires the battle to have brought trophies; that is checked just above.
    const int trophiesBefore = client.mirror.userData->trophies;
    client.config.BATTLE_END_DATA = std::make_shared<GSBattleEnd>(*result);
    client.session.Authenticate();
    ASSERT_TRUE(client.StepUntil([&] { return client.mirror.userData->trophies != trophiesBefore; }));
    EXPECT_EQ(client.mirror.userData->trophies, trophiesBefore + result->trophies);
    int applied = 0;
    // Adds up the coins over all calls, so a result announced twice would give double the amount
    // and fail the check.
    client.mirror.battleEndApplied.Add([&](const GSBattleEnd& r) { applied += r.coin; });
    EXPECT_TRUE(client.mirror.ApplyBattleEnd(*client.config.BATTLE_END_DATA));
    EXPECT_EQ(applied, result->coin);
    // Applying the result empties the stored object itself, which marks it as used up.
    EXPECT_TRUE(client.config.BATTLE_END_DATA->isEmpty);
    for (const GSCheckPointData& point : result->leaguesData)
        EXPECT_TRUE(client.mirror.leagueConfigs->checkPoints.at(point.pointId + 1).isUnlocked)
            << point.pointId;

    // Upgrading without cards is refused and changes nothing.
    auto tom = client.mirror.heroesData->GetHeroData(HeroType::Tom);
    // The refusal below depends on Tom having no cards, so this is made sure of first.
    ASSERT_EQ(tom->gsData->heroCard, 0);
    // A copy, because the mirror's own object changes as replies are applied.
    const GSUserData before = *client.mirror.userData;
    const int levelBefore = tom->Level();
    std::optional<ResponseUpgradeHero> upgrade;
    // Serves both upgrade attempts. Only a reply of 200 reaches the mirror, so the refused attempt
    // must leave coins, gems and level as they were.
    auto onUpgrade = [&](const ResponseUpgradeHero& r) {
        upgrade = r;
        if (r.statusCode == 200) client.mirror.ApplyUpgrade(r);
    };
    heroes.UpgradeHero({1}, onUpgrade);
    ASSERT_TRUE(client.StepUntil([&] { return upgrade.has_value(); }));
    EXPECT_EQ(upgrade->statusCode, 402);
    EXPECT_EQ(client.mirror.userData->coin, before.coin);
    EXPECT_EQ(client.mirror.userData->gem, before.gem);
    EXPECT_EQ(tom->Level(), levelBefore);

    // The tutorial's box in slot 0 is ready: opened for free.
    const int boxId = client.mirror.boxConfigs->GetGSBoxData(0).boxId;
    // A box id of 0 would mean that slot 0 holds nothing to open.
    ASSERT_NE(boxId, 0);
    std::optional<ResponseOpenBox> opened;
    boxes.OpenBox(RequestOpenBox::FromSlot(0, boxId, false), [&](const ResponseOpenBox& r) { opened = r; });
    ASSERT_TRUE(client.StepUntil([&] { return opened.has_value(); }));
    ASSERT_EQ(opened->statusCode, 200);
    // Read after the reply but before it is applied. The two calls below must together raise the
    // balance by the box's coins just once, though one takes the player's data and the other the
    // box's contents.
    const int coinsBeforeBox = client.mirror.userData->coin;
    client.mirror.ApplyPlayerData(opened->playerData);
    client.mirror.ApplyOpenedBox(opened->boxData);
    EXPECT_EQ(client.mirror.userData->coin, coinsBeforeBox + opened->boxData.coinReceived);

    // With the cards (a developer request) the same upgrade goes through.
    std::optional<ResponseAddHeroCard> cards;
    // Works because the harness switches developer requests on in its config.
    heroes.AddHeroCard(1, 10, [&](const ResponseAddHeroCard& r) { cards = r; });
    ASSERT_TRUE(client.StepUntil([&] { return cards.has_value(); }));
    // Read again here, since opening the box has changed the balance in the meantime.
    const int coinsBefore = client.mirror.userData->coin;
    // Without this the wait below would end at once on the refused reply from the first attempt.
    upgrade.reset();
    heroes.UpgradeHero({1}, onUpgrade);
    ASSERT_TRUE(client.StepUntil([&] { return upgrade.has_value(); }));
    ASSERT_EQ(upgrade->statusCode, 200);
    EXPECT_EQ(tom->Level(), levelBefore + 1);
    EXPECT_EQ(upgrade->heroData.heroLevel, levelBefore + 1);
    // This upgrade costs 20 coins.
    EXPECT_EQ(client.mirror.userData->coin, coinsBefore - 20);
    // The mirror's card count must be the one the reply reports after the upgrade.
    EXPECT_EQ(tom->gsData->heroCard, upgrade->heroData.heroCard);
}

TEST(ClientSession, GemPackBoughtThroughTheLocalStoreIsCreditedOnce) {
    Folder storeFolder;
    // The key pair lives in the store's folder. The client's LocalStore opens the same folder and
    // signs with it, so its receipts match the public key given to the backend.
    auto key = StoreKeyPair::LoadOrCreate(storeFolder.path);
    ASSERT_TRUE(key);
    // Replaces the harness's own store key, so receipts made by backend.store would not be
    // accepted here.
    BackendHarness backend([&](backend::BackendConfig& c) { c.storePublicKey = key->PublicKeyBase64(); });
    ClientWorld client(backend.port, "device-store", storeFolder.path);
    client.Bootstrap("Hero-9", 1);
    const int gemsBefore = client.mirror.userData->gem;

    std::vector<std::string> receipts;
    std::vector<BackendReply> verdicts;
    auto verify = [&](const std::string& receipt) {
        // What the purchaser reads from a receipt: Payload -> json (signed data) and signature.
        nlohmann::json payload =
            nlohmann::json::parse(nlohmann::json::parse(receipt)["Payload"].get<std::string>());
        client.backend->VerifyPurchase(payload["signature"], payload["json"], [&](const BackendReply& reply) {
            verdicts.push_back(reply);
            if (reply.HasErrors()) return;
            // The reply carries the new balance, not the amount bought, so applying it twice does
            // no harm. Should "gem" be missing, -1 is applied and the balance check fails.
            client.mirror.ApplyGemBalance(reply.body.value("gem", std::int64_t{-1}));
        });
    };
    // The price is in cents: 499 is $4.99.
    client.store.RegisterProduct({"kestrel.gem_200", ProductType::Consumable, 499, "USD", "200 gems", true});
    // This listener completes the purchase before the backend has answered, so the store won't
    // offer it again. The receipt is kept in `receipts` for the replay below.
    client.store.Initialize(StoreListener{{},
                                          {},
                                          [&](const StorePurchase& p) {
                                              receipts.push_back(p.receipt);
                                              verify(p.receipt);
                                              return PurchaseProcessingResult::Complete;
                                          },
                                          {}});
    ASSERT_TRUE(client.StepUntil([&] { return client.store.initialized(); }));
    // The purchase is made for the signed-in account's id, the one the receipt will be verified
    // under.
    client.store.InitiatePurchase("kestrel.gem_200", client.session.localUserId);
    ASSERT_TRUE(client.StepUntil([&] { return verdicts.size() == 1; }));
    ASSERT_FALSE(verdicts[0].HasErrors()) << verdicts[0].ErrorsJSONString();
    EXPECT_EQ(client.mirror.userData->gem, gemsBefore + 200);

    // The same receipt again credits nothing.
    verify(receipts[0]);
    ASSERT_TRUE(client.StepUntil([&] { return verdicts.size() == 2; }));
    ASSERT_TRUE(verdicts[1].HasErrors());
    // The backend recognizes a receipt it has already credited. The callback returns early on an
    // error, so the mirror keeps its balance.
    EXPECT_EQ(verdicts[1].errors["code"], "RECEIPT_USED");
    EXPECT_EQ(client.mirror.userData->gem, gemsBefore + 200);

    // The backend's own figure agrees after a fresh sign-in.
    const auto previous = client.mirror.userData;
    client.session.Authenticate();
    ASSERT_TRUE(client.StepUntil([&] { return client.mirror.userData != previous; }));
    EXPECT_EQ(client.mirror.userData->gem, gemsBefore + 200);

    // A receipt signed by another store's key is refused.
    Folder otherFolder;
    // A second folder means a second key pair. The product and the account are the same as before,
    // so the signing key is what sets this receipt apart.
    LocalStore other(LocalStoreOptions{otherFolder.path, {}, {}});
    other.RegisterProduct({"kestrel.gem_200", ProductType::Consumable, 499, "USD", "", true});
    std::string forged;
    other.Initialize(StoreListener{{},
                                   {},
                                   [&](const StorePurchase& p) {
                                       forged = p.receipt;
                                       return PurchaseProcessingResult::Complete;
                                   },
                                   {}});
    // This store belongs to no world, so nothing steps it. The first Poll finishes its start, and
    // the second delivers the purchase to the listener.
    other.Poll();
    other.InitiatePurchase("kestrel.gem_200", client.session.localUserId);
    other.Poll();
    ASSERT_FALSE(forged.empty());
    verify(forged);
    ASSERT_TRUE(client.StepUntil([&] { return verdicts.size() == 3; }));
    EXPECT_TRUE(verdicts[2].HasErrors());
    EXPECT_EQ(client.mirror.userData->gem, gemsBefore + 200);
}

namespace {
// A client of an account that exists: the device signs in again (no tutorial).
void SignInAgain(ClientWorld& client, const std::string& name) {
    // Leaves out InitiateAccount and insists that the device is known, so a lost account fails
    // here and isn't quietly created again.
    std::optional<bool> oldPlayer;
    client.session.RegisterDeviceId(name, {}, [&](bool old) { oldPlayer = old; });
    ASSERT_TRUE(client.StepUntil([&] { return oldPlayer.has_value(); }));
    ASSERT_TRUE(*oldPlayer);
    client.settings.SetInt(TutorialContant::PREF_HERO_TUTORIAL, 1);
    client.session.Authenticate();
    ASSERT_TRUE(client.StepUntil([&] { return client.session.IsAuthenticate() && client.mirror.userData; }));
}

IapPurchaser& StartPurchaser(ClientWorld& client) {
    IapPurchaser& purchaser = client.Add<IapPurchaser>();
    // A fatal assertion can't be used in a function that returns a value, so a purchaser that
    // never starts is reported and still returned.
    EXPECT_TRUE(client.StepUntil([&] { return purchaser.IsInitialized(); }));
    return purchaser;
}

// The account's gems as the backend has them (a sign-in of its own, beside the client's).
int BackendGems(BackendHarness& backend, const std::string& deviceId) {
    // Uses a client of its own and leaves the game's mirror untouched, so the two figures can be
    // compared as independent readings.
    return backend.Client().Snapshot(deviceId)["userData"]["gem"].get<int>();
}
}  // namespace

TEST(ClientSession, PurchaserCreditsAGemPackOnceWithTheBackendsBalanceAndReplaysAreRefused) {
    Folder storeFolder;
    auto key = StoreKeyPair::LoadOrCreate(storeFolder.path);
    ASSERT_TRUE(key);
    BackendHarness backend([&](backend::BackendConfig& c) { c.storePublicKey = key->PublicKeyBase64(); });
    ClientWorld client(backend.port, "device-purchaser", storeFolder.path);
    client.Bootstrap("Hero-11", 1);
    // The client's own table is not what counts: the backend's figure is shown.
    client.mirror.shopConfigs->dicShopGemItemData[1].gem = 5;
    const int gemsBefore = client.mirror.userData->gem;

    IapPurchaser& purchaser = StartPurchaser(client);
    std::vector<std::string> ids;
    for (const StoreProduct& p : client.store.products()) ids.push_back(p.id());
    // The ids come in text order, not by size: "1000" sorts before "200", "200" before "2600", and
    // "34" comes last.
    EXPECT_EQ(ids, (std::vector<std::string>{"kestrel.gem_1000", "kestrel.gem_200", "kestrel.gem_2600",
                                             "kestrel.gem_34"}))
        << "only the shop's gem packs are registered";
    EXPECT_EQ(purchaser.GetPurchasePrice(IapProductId::gem_200), "$4.99");

    std::vector<std::int64_t> credited;
    // The event hands over the new balance rather than the amount bought, so the expected value is
    // gemsBefore + 200.
    purchaser.OnCredited.Add([&](const std::string&, std::int64_t gem) { credited.push_back(gem); });
    purchaser.Purchase(IapProductId::gem_200);
    client.store.Poll();  // the store's answer alone: paid, the receipt on its way, no reply read yet
    ASSERT_EQ(client.store.pendingPurchases().size(), 1u) << "pending until the backend confirms";
    // A copy, because the store drops the purchase once it is confirmed and the replay below still
    // needs it.
    const StorePurchase paid = client.store.pendingPurchases()[0];
    EXPECT_EQ(client.mirror.userData->gem, gemsBefore) << "nothing is credited before the backend";
    ASSERT_TRUE(client.StepUntil([&] { return !credited.empty(); }));
    EXPECT_EQ(credited, std::vector<std::int64_t>{gemsBefore + 200});
    EXPECT_EQ(client.mirror.userData->gem, gemsBefore + 200);
    EXPECT_TRUE(client.store.pendingPurchases().empty());
    EXPECT_EQ(BackendGems(backend, "device-purchaser"), gemsBefore + 200);

    // The same receipt handed over again (a store that offers it twice) credits nothing more.
    EXPECT_EQ(purchaser.ProcessPurchase(paid), PurchaseProcessingResult::Pending);
    ASSERT_TRUE(client.StepUntil([&] { return credited.size() == 2; }));
    EXPECT_EQ(credited[1], gemsBefore + 200);
    EXPECT_EQ(BackendGems(backend, "device-purchaser"), gemsBefore + 200);
    EXPECT_EQ(client.mirror.userData->gem, gemsBefore + 200);
}

TEST(ClientSession, APurchaseCutOffBeforeTheBackendIsCompletedAtTheNextStartOnce) {
    struct Case {
        const char* name;
        bool backendGotIt;  // the run ended after the backend credited, before its answer arrived
    };
    // Each case gets its own store folder, backend and device, so the second can't profit from
    // what the first left behind.
    for (Case c : {Case{"never-sent", false}, Case{"answer-lost", true}}) {
        SCOPED_TRACE(c.name);
        Folder storeFolder;
        auto key = StoreKeyPair::LoadOrCreate(storeFolder.path);
        ASSERT_TRUE(key);
        BackendHarness backend(
            [&](backend::BackendConfig& cfg) { cfg.storePublicKey = key->PublicKeyBase64(); });
        const std::string device = std::string("device-cut-") + c.name;
        int gemsBefore = 0;
        std::string userId;
        {
            // The inner scope ends the first run by destroying its world. What carries over is the
            // store's folder and the backend, along with the figures noted outside the block.
            ClientWorld first(backend.port, device, storeFolder.path);
            first.Bootstrap("Hero-12", 1);
            gemsBefore = first.mirror.userData->gem;
            userId = first.session.localUserId;
            if (c.backendGotIt) {
                IapPurchaser& purchaser = StartPurchaser(first);
                purchaser.Purchase(IapProductId::gem_1000);
                first.store.Poll();  // paid and sent; no reply is read from here on
                ASSERT_EQ(purchaser.verifying(), 1u);
                // The answer is here but never read: the run ends now.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                // Waits without stepping the world, so the reply arrives but stays in the queue.
                // StepUntil would deliver it and finish the purchase.
                while (first.backend->readyReplies() == 0 && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
                ASSERT_EQ(first.backend->readyReplies(), 1u);
                // The backend has credited the gems although the client hasn't learned of it,
                // which is the state this case needs.
                EXPECT_EQ(BackendGems(backend, device), gemsBefore + 1000);
            } else {
                // The store took the money and the run ended before anything reached the backend.
                first.store.RegisterProduct(
                    {"kestrel.gem_1000", ProductType::Consumable, 1999, "USD", "", true});
                // Answering Pending makes the store keep the purchase as unfinished, so the next
                // run finds it in the same folder. The Poll after this finishes the start, and the
                // one after the purchase hands it to the listener.
                first.store.Initialize(StoreListener{
                    {}, {}, [](const StorePurchase&) { return PurchaseProcessingResult::Pending; }, {}});
                first.store.Poll();
                first.store.InitiatePurchase("kestrel.gem_1000", userId);
                first.store.Poll();
                ASSERT_EQ(first.store.pendingPurchases().size(), 1u);
            }
        }
        EXPECT_EQ(BackendGems(backend, device), c.backendGotIt ? gemsBefore + 1000 : gemsBefore);

        ClientWorld next(backend.port, device, storeFolder.path);
        SignInAgain(next, "Hero-12");
        std::vector<std::int64_t> credited;
        // StartPurchaser isn't used because it steps frames until the purchaser is ready, and the
        // leftover purchase could be credited before anyone listens. Here the listener is added
        // before the first frame.
        IapPurchaser& purchaser = next.Add<IapPurchaser>();
        purchaser.OnCredited.Add([&](const std::string&, std::int64_t gem) { credited.push_back(gem); });
        ASSERT_TRUE(next.StepUntil([&] { return !credited.empty(); }));
        // Both cases end alike by different ways. For "never-sent" the backend credits now; for
        // "answer-lost" it did so in the first run, and the repeat must bring the same balance,
        // not gemsBefore + 2000.
        EXPECT_EQ(credited, std::vector<std::int64_t>{gemsBefore + 1000});
        EXPECT_EQ(next.mirror.userData->gem, gemsBefore + 1000);
        EXPECT_TRUE(next.store.pendingPurchases().empty()) << "finished with the store";
        EXPECT_EQ(BackendGems(backend, device), gemsBefore + 1000) << "credited exactly once";
    }
}

TEST(ClientSession, ShopActionsLeaveTheBalancesTheTablesSay) {
    Folder storeFolder;
    auto key = StoreKeyPair::LoadOrCreate(storeFolder.path);
    ASSERT_TRUE(key);
    BackendHarness backend([&](backend::BackendConfig& c) { c.storePublicKey = key->PublicKeyBase64(); });
    ClientWorld client(backend.port, "device-shopper", storeFolder.path);
    client.Bootstrap("Hero-13", 1);
    UISystem::Of(client.world).SetScreenSize({1280, 720});
    HeroTemplateConfigs heroes = HeroTemplateConfigs::Load(ContentLoader::DefaultDir());
    LobbyScene lobby = LobbyBuilder::Build(client.world, heroes.heroes);
    lobby.manager->EnterLobby();
    // The lobby creates the purchaser, not the test, so its singleton slot may still be empty in
    // the first frames. The null check comes before asking whether it is ready.
    ASSERT_TRUE(client.StepUntil([&] {
        auto* p = static_cast<IapPurchaser*>(client.world.SingletonSlot(typeid(IapPurchaser)).get());
        return p && p->IsInitialized();
    }));
    // A copy, so that each total below can be reckoned from the same starting point while the
    // mirror changes.
    const GSUserData start = *client.mirror.userData;
    const ShopConfigs& shop = *client.mirror.shopConfigs;

    struct Result {
        std::optional<bool> ok;
        nlohmann::json answer;
    };
    // Turns an action that answers through a callback into a plain call: it steps the world until
    // the reply has filled `r`, then returns it. The actions run one after another, so each starts
    // from the balances the previous one left.
    auto run = [&](void (*action)(World&, const ShopScriptActions::Args&, ShopScriptActions::Reply),
                   ShopScriptActions::Args args) {
        Result r;
        action(client.world, args, [&r](bool ok, nlohmann::json answer) {
            r.ok = ok;
            r.answer = std::move(answer);
        });
        EXPECT_TRUE(client.StepUntil([&] { return r.ok.has_value(); })) << args.size();
        return r;
    };
    // Gem packs are named by their store product id, while coin packs and boxes go by their number
    // in the shop's tables.
    Result gems = run(&ShopScriptActions::BuyGems, {"kestrel.gem_1000"});
    ASSERT_TRUE(*gems.ok) << gems.answer.dump();
    EXPECT_EQ(client.mirror.userData->gem, start.gem + 1000);

    Result coins = run(&ShopScriptActions::BuyCoins, {"1"});
    ASSERT_TRUE(*coins.ok) << coins.answer.dump();
    // The expected amounts come from the shop's table and not from fixed numbers, so a change of
    // prices doesn't break the test.
    const ShopCoinItemData pack = shop.GetShopCoinItemData(1);
    EXPECT_EQ(client.mirror.userData->coin, start.coin + pack.coin);
    EXPECT_EQ(client.mirror.userData->gem, start.gem + 1000 - pack.gem);

    Result box = run(&ShopScriptActions::BuyBox, {"3"});
    ASSERT_TRUE(*box.ok) << box.answer.dump();
    const int boxCoins = box.answer["opened"]["boxData"]["coinReceived"].get<int>();
    EXPECT_GT(boxCoins, 0);
    const int boxGems = box.answer["opened"]["boxData"]["gemBonus"].get<int>();  // a box may hold gems
    // The gems so far: 1000 bought, less the price of the coin pack and of the box, plus what the
    // box held.
    EXPECT_EQ(client.mirror.userData->gem,
              start.gem + 1000 - pack.gem - shop.GetShopBoxItemData(3).gem + boxGems);
    EXPECT_EQ(client.mirror.userData->coin, start.coin + pack.coin + boxCoins);

    Result daily = run(&ShopScriptActions::DailyBox, {});
    ASSERT_TRUE(*daily.ok) << daily.answer.dump();
    // The daily box has its contents at the top of the answer, whereas a bought box has them under
    // "opened".
    const int dailyCoins = daily.answer["boxData"]["coinReceived"].get<int>();
    EXPECT_EQ(client.mirror.userData->coin, start.coin + pack.coin + boxCoins + dailyCoins);

    Result mute = run(&ShopScriptActions::Mute, {"music"});
    EXPECT_TRUE(*mute.ok);
    // Muting is kept in the client's settings, so the balances play no part in it.
    EXPECT_EQ(client.settings.GetInt(PopupSettings::IS_MUTE_MUSIC), 1);

    // The backend's own figures agree after a fresh sign-in.
    const nlohmann::json fresh = backend.Client().Snapshot("device-shopper")["userData"];
    EXPECT_EQ(fresh["gem"], client.mirror.userData->gem);
    EXPECT_EQ(fresh["coin"], client.mirror.userData->coin);
}

TEST(ClientSession, RepliesArriveOnTheMainThreadInsideAFrame) {
    Folder storeFolder;
    BackendHarness backend;
    ClientWorld client(backend.port, "device-threads", storeFolder.path);
    client.Bootstrap("Hero-3", 1);
    auto& boards = client.Add<GSLeaderboardMgrAPI>();

    std::optional<GSLeaderboardMgrAPI::Rows> rows;
    std::thread::id thread;
    bool inFrame = false;
    // The callback notes the thread it runs on and whether the world is in the middle of a step,
    // for the checks at the end.
    boards.GetGlobalLeaderboard([&](const GSLeaderboardMgrAPI::Rows& r) {
        rows = r;
        thread = std::this_thread::get_id();
        inFrame = client.world.stepping();
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits for the network side alone. The world isn't stepped, so a callback that ran before the
    // Step below would have come from outside a frame.
    while (client.backend->readyReplies() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // Exactly one, because Bootstrap returned with no calls or replies left over.
    ASSERT_EQ(client.backend->readyReplies(), 1u);
    EXPECT_FALSE(rows) << "an arrived reply waits for the next frame";
    // A single frame is enough to deliver a reply that has already arrived.
    client.world.Step(1.0f / 60.0f);
    ASSERT_TRUE(rows);
    EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_TRUE(inFrame);
    // The harness has a new database with this one player in it, so the board has one row and its
    // rank is 1.
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].userName, "Hero-3");
    EXPECT_EQ((*rows)[0].rank, 1);
}

}  // namespace kestrel::test
