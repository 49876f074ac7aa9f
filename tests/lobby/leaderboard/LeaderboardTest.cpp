// The leaderboard screen against a hand-answered backend: rows in rank order, the player's
// own row marked, the country ranking, and every download replacing the stored entries.
#include "gameserver/FakeBackendClient.h"
#include "gameserver/GSLeaderboardMgrAPI.h"
#include "gameserver/GameServerMgr.h"
#include "lobby/framework/UIManager.h"
#include "lobby/home/LobbyFixture.h"
#include "lobby/leaderboard/ScreenLeaderboard.h"
#include "lobby/leaderboard/ScreenLeaderboardConfigs.h"
#include "platform/backend/BackendSystem.h"
#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

GSLeaderboardData Row(int rank, const std::string& id, int trophies, const std::string& country = "NZ") {
    return GSLeaderboardData{id, trophies, "", "", country, "name-" + id, rank};
}

nlohmann::json Rows(const std::vector<GSLeaderboardData>& rows) {
    nlohmann::json data = nlohmann::json::array();
    for (const auto& r : rows) data.push_back(r);
    return {{"error", nullptr}, {"data", data}};
}

TEST(ScreenLeaderboardConfigs, EveryDownloadReplacesTheStore) {
    auto configs = std::make_shared<ScreenLeaderboardConfigs>();
    EXPECT_EQ(configs->StoreGlobal({Row(1, "a", 90), Row(2, "b", 80), Row(3, "c", 70)}), 3);
    // A shorter, newer list: ranks 2 and 3 are gone, rank 1 is someone else.
    EXPECT_EQ(configs->StoreGlobal({Row(1, "b", 95)}), 1);
    GSLeaderboardData out;
    ASSERT_TRUE(configs->TryGetGlobalLeaderboard(1, out));
    EXPECT_EQ(out.userId, "b");
    EXPECT_FALSE(configs->TryGetGlobalLeaderboard(2, out));
    EXPECT_EQ(out.userId, "") << "a missing rank gives a zeroed entry";
    EXPECT_EQ(configs->GetGlobalLeaderboardCount(), 1);
    // Ranks outside 1..EntryCount are not stored; the country store is separate.
    EXPECT_EQ(configs->StoreLocal({Row(0, "x", 1), Row(101, "y", 1), Row(1, "z", 1)}), 1);
    EXPECT_EQ(configs->GetGlobalLeaderboardCount(), 1);
    // Trophy icons: own ones for ranks 1 to 3, entry 0 for the rest.
    configs->arrTrophies = {"plain", "gold", "silver", "bronze"};
    EXPECT_EQ(configs->GetTrophiesIcon(1), "gold");
    EXPECT_EQ(configs->GetTrophiesIcon(3), "bronze");
    EXPECT_EQ(configs->GetTrophiesIcon(4), "plain");
    EXPECT_EQ(configs->GetTrophiesIcon(0), "plain");
}

struct LeaderboardFixture : ::testing::Test {
    LobbyFixture lobby;
    std::shared_ptr<FakeBackendClient> backend = std::make_shared<FakeBackendClient>();
    ScreenLeaderboard* screen = nullptr;

    void SetUp() override {
        lobby.world.AddSystem<BackendSystem>(backend);
        lobby.world.CreateObject("GSLeaderboardMgrAPI").AddComponent<GSLeaderboardMgrAPI>();
        lobby.world.CreateObject("GameServerMgr").AddComponent<GameServerMgr>().localUserId = "me";
        lobby.SignIn(LobbyFixture::Account({1}));
        lobby.BuildLobby();
        lobby.lobby.manager->EnterLobby();
        lobby.Frames(0.1f);
        UISystem::Of(lobby.world).Press("UILobby/Screens/ScreenHome/Navigation/BtnLeaderboard");
        screen = lobby.lobby.manager->GetScreen<ScreenLeaderboard>();
    }
    void Answer(const std::vector<GSLeaderboardData>& rows) {
        BackendReply reply;
        reply.httpStatus = 200;
        reply.body = Rows(rows);
        backend->Answer(reply);
        lobby.Frames(1.0f / 30);
    }
    UITrophiesLeaderboardItem* Item(int index) {
        RectTransform* row = screen->list->ItemAt(index);
        return row ? row->gameObject().GetComponent<UITrophiesLeaderboardItem>() : nullptr;
    }
};

TEST_F(LeaderboardFixture, GlobalRowsInRankOrderWithTheOwnRowMarked) {
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(lobby.lobby.manager->GetCurrentScreen(), screen);
    // Showing the screen downloads the global ranking.
    ASSERT_FALSE(backend->calls.empty());
    EXPECT_EQ(backend->last().key, "LEADERBOARD_TROPHIES");
    EXPECT_EQ(backend->last().attributes["entryCount"], 100);
    Answer({Row(1, "a", 300), Row(2, "me", 200), Row(3, "<color=#FF0000>c</color>", 100), Row(4, "d", 50)});
    ASSERT_EQ(screen->list->itemCount(), 4);
    EXPECT_FALSE(screen->isReload);
    for (int i = 0; i < 4; ++i) {
        UITrophiesLeaderboardItem* item = Item(i);
        ASSERT_NE(item, nullptr) << i;
        EXPECT_TRUE(item->hasData);
        EXPECT_EQ(item->gsData.rank, i + 1);
        EXPECT_EQ(item->isOwn, i == 1) << i;
        EXPECT_EQ(item->ownMark->gameObject().activeSelf(), i == 1) << i;
    }
    EXPECT_EQ(Item(0)->tmpTrophies->text(), "300");
    EXPECT_TRUE(Item(0)->trophyRankUI->gameObject().activeSelf());
    EXPECT_FALSE(Item(3)->trophyRankUI->gameObject().activeSelf());
    EXPECT_EQ(Item(3)->tmpRank->text(), "4");
    // A name with colour tags reads as typed.
    EXPECT_EQ(Item(2)->tmpPlayerName->plainText(), "name-<color=#FF0000>c</color>");
}

TEST_F(LeaderboardFixture, CountryRankingAndStaleEntriesReplaced) {
    Answer({Row(1, "a", 300), Row(2, "b", 200), Row(3, "me", 100)});
    ASSERT_EQ(screen->list->itemCount(), 3);

    // The country ranking asks the player's country's board and shows only what it returns.
    screen->ShowLocal();
    EXPECT_TRUE(screen->IsLocal);
    EXPECT_EQ(backend->last().key, "ZAMU.country.NZ");
    Answer({Row(1, "me", 100, "NZ")});
    ASSERT_EQ(screen->list->itemCount(), 1);
    EXPECT_TRUE(Item(0)->isOwn);

    // Back to global: a newer, shorter download leaves no stale rank behind.
    int loaded = -1;
    screen->ShowGlobal([&](int n) { loaded = n; });
    Answer({Row(1, "b", 400), Row(2, "me", 150)});
    EXPECT_EQ(loaded, 2);
    ASSERT_EQ(screen->list->itemCount(), 2);
    EXPECT_EQ(Item(0)->gsData.userId, "b");
    EXPECT_TRUE(Item(1)->isOwn);
    EXPECT_EQ(Item(2), nullptr);
    GSLeaderboardData stale;
    EXPECT_FALSE(screen->configs()->TryGetGlobalLeaderboard(3, stale));

    // A failed download keeps what is shown and is given up after its time-out.
    loaded = 0;
    screen->ShowGlobal([&](int n) { loaded = n; });
    backend->Answer(FakeBackendClient::Error({{"code", "BUSY"}}));
    lobby.Frames(1.0f / 30);
    EXPECT_EQ(screen->list->itemCount(), 2);
    EXPECT_TRUE(screen->isReload);
    lobby.Frames(ScreenLeaderboard::kDownloadTimeout + 0.5f, 0.25f);
    EXPECT_EQ(loaded, -1);
    EXPECT_FALSE(screen->isReload);
    EXPECT_EQ(screen->list->itemCount(), 2);
}

}  // namespace
}  // namespace kestrel::test
