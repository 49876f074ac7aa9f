// Room search from the lobby's battle button: room names, clients searching together,
// cancelling with a join on its way, searches that cannot go on, and offline play. The
// clients share a relay in this process, so every step is a frame of game time.
#include "FlowWorld.h"
#include "battle/GameManager.h"
#include "flow/FlowUI.h"
#include "flow/LoadingMgr.h"
#include "flow/MatchFound.h"
#include "flow/NetworkMgr.h"
#include "flow/UIButtonBattle.h"
#include "foundation/Constant.h"
#include "foundation/KestrelConfig.h"
#include "gameserver/GameServerMgr.h"
#include "platform/base/Random.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "server/relay/RelayTrust.h"
#include "server/trust/JoinTicket.h"

#include <gtest/gtest.h>

#include <set>

namespace kestrel::test {
namespace {

NetworkMgr& Net(FlowWorld& f) {
    return *NetworkMgr::Of(*f.world);
}
UIButtonBattle& BattleButton(FlowWorld& f) {
    return *f.world->FindObjectOfType<UIButtonBattle>();
}
std::string ActiveScene(FlowWorld& f) {
    return f.world->scenes().activeScene().name();
}

// A world in the bare lobby, on `relay` when given (else with no realtime service at all).
std::unique_ptr<FlowWorld> InLobby(std::shared_ptr<relay::LoopbackRelay> relay, std::uint64_t seed = 1) {
    FlowWorld::Setup setup;
    setup.loopback = std::move(relay);
    setup.seed = seed;
    auto f = std::make_unique<FlowWorld>(std::move(setup));
    f->world->scenes().LoadScene(Constant::SCENE_MENU);
    f->Step(2);
    if (f->link) {
        EXPECT_TRUE(f->StepUntil([&] { return Net(*f).IsJoinLobby; }, 200));
    }
    return f;
}

// Steps every world one frame per round until `done`.
bool Rounds(const std::vector<FlowWorld*>& worlds, const std::function<bool()>& done, int maxRounds = 600) {
    for (int i = 0; i < maxRounds && !done(); ++i)
        for (FlowWorld* f : worlds) f->Step();
    return done();
}

TEST(RoomName, KeepsTheShownSixDigitsAndDiffersWithinOneSecond) {
    Random rng(7, 1);
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        const std::string name = NetworkMgr::MakeRoomName(1'712'345'678, rng);
        EXPECT_EQ(NetworkMgr::ShownRoomName(name), "345678") << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 50u);
}

// Two clients whose first names collide (same second, same seed) both get a room of their own:
// the refused create is made again under a new name. Rooms are closed and invisible until
// their battle scene opens them, so a third client makes its own too; once the first room
// opens, a fourth joins it.
TEST(Matchmaking, ClientsSearchingAtOnceEachCreateAClosedRoom) {
    auto relay = relay::LoopbackRelay::Create();
    auto a = InLobby(relay, 5), b = InLobby(relay, 5), c = InLobby(relay, 6);
    std::vector<FlowWorld*> all{a.get(), b.get(), c.get()};
    std::map<FlowWorld*, int> found;
    for (FlowWorld* f : all) Net(*f).Battle(false, [&found, f] { ++found[f]; });
    ASSERT_TRUE(Rounds(all, [&] { return found.size() == 3; }));
    std::set<std::string> rooms;
    for (FlowWorld* f : all) {
        EXPECT_EQ(found[f], 1);
        ASSERT_TRUE(f->client().InRoom());
        EXPECT_TRUE(f->client().isMasterClient());
        EXPECT_EQ(f->client().currentRoom()->playerCount(), 1);
        EXPECT_EQ(NetworkMgr::ShownRoomName(Net(*f).RoomName()), "000000");  // 1700000000 without "1700"
        rooms.insert(Net(*f).RoomName());
    }
    EXPECT_EQ(rooms.size(), 3u);
    EXPECT_EQ(relay->core().stats().rooms, 3u);
    EXPECT_FALSE(a->links().openDialog.has_value());

    // The first room's battle scene starts: it opens; a later searcher joins it.
    a->client().SetRoomOpen(true);
    a->client().SetRoomVisible(true);
    auto d = InLobby(relay, 7);
    all.push_back(d.get());
    Net(*d).Battle(false, [&found, f = d.get()] { ++found[f]; });
    ASSERT_TRUE(Rounds(all, [&] { return found.count(d.get()) != 0; }));
    EXPECT_EQ(Net(*d).RoomName(), Net(*a).RoomName());
    EXPECT_FALSE(d->client().isMasterClient());
    ASSERT_TRUE(Rounds(all, [&] { return a->client().currentRoom()->playerCount() == 2; }));
    EXPECT_EQ(relay->core().stats().rooms, 3u);
}

// The relay checks join tickets; the player signed in long ago. A ticket that runs out within
// the renewal margin is renewed before the join (and the join carries the new one); a fresh
// ticket is not; a renewal the backend refuses leaves the old ticket, which the relay refuses.
TEST(Matchmaking, AJoinTicketAboutToRunOutIsRenewedBeforeTheJoin) {
    struct Case {
        const char* what;
        std::int64_t later;
        bool renewed;
        bool backendRenews;
        bool joins;
    } cases[] = {
        {"fresh ticket", 60, false, false, true},
        {"near its end", 3200, true, true, true},
        {"run out", 3700, true, true, true},
        {"run out, renewal refused", 3700, true, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const trust::SigningKey backendKey = trust::SigningKey::Generate();
        std::int64_t wall = 1'700'000'000;
        auto relay = relay::LoopbackRelay::Create();
        relay::RelayTrust::Options options;
        options.ticketKeys.Add(backendKey.PublicKeyBase64());
        options.wallClockMs = [&wall] { return wall * 1000; };
        relay::RelayTrust trust(std::move(options), relay->core());
        relay->core().SetHooks(&trust);
        {
            auto f = InLobby(relay);
            f->links().wallClockSeconds = [&wall] { return wall; };
            Net(*f).ActiveGameServer();  // what the loading scene does before its sign-in
            auto* session = static_cast<GameServerMgr*>(f->world->SingletonSlot(typeid(GameServerMgr)).get());
            ASSERT_NE(session, nullptr);
            session->joinTicket = trust::JoinTicket::Issue(backendKey, "u1", wall, 3600);
            session->joinTicketExpiresAt = wall + 3600;
            f->client().SetJoinTicket(session->joinTicket);
            wall += k.later;

            bool found = false;
            std::string failed;
            auto failure = Net(*f).OnSearchFailed.Add([&failed](const std::string& why) { failed = why; });
            Net(*f).Battle(false, [&found] { found = true; });
            if (k.renewed) {
                ASSERT_TRUE(f->StepUntil([&] { return f->LastCall("ticket") >= 0; }, 300));
                EXPECT_FALSE(f->client().InRoom()) << "joined before the renewal was answered";
                if (k.backendRenews)
                    f->backend->Answer(
                        std::size_t(f->LastCall("ticket")),
                        FakeBackendClient::Ok(
                            {}, {{"joinTicket", trust::JoinTicket::Issue(backendKey, "u1", wall, 3600)},
                                 {"expiresAt", wall + 3600}}));
                else
                    f->backend->Answer(std::size_t(f->LastCall("ticket")),
                                       FakeBackendClient::Error({{"code", "UNAUTHORIZED"}}));
            }
            f->StepUntil([&] { return found || !failed.empty(); }, 600);
            EXPECT_EQ(f->CountCalls("ticket"), k.renewed ? 1 : 0);
            EXPECT_EQ(found, k.joins) << failed;
            EXPECT_EQ(f->client().InRoom(), k.joins);
            EXPECT_EQ(trust.stats().ticketsRefused > 0, !k.joins);
            if (k.backendRenews) {
                EXPECT_EQ(session->joinTicketExpiresAt, wall + 3600);
            }
            Net(*f).OnSearchFailed.Remove(failure);
        }
        relay->core().SetHooks(nullptr);
    }
}

// Steps until the client's join or create request is out (and `also` holds).
bool UntilRequestOut(FlowWorld& f, const std::function<bool()>& also = {}) {
    auto out = [&] { return f.client().state() == ClientState::Joining && (!also || also()); };
    return f.StepUntil(out, 300);
}

bool Tap(FlowWorld& f, Ref<Button> button) {
    return button && flowui::Tap(*f.world, button->gameObject());
}

// The request that is on its way when the player cancels: joining an open room, or creating
// one after the join found none. Either way the room is left at once and nothing starts.
class LateJoinTest : public ::testing::TestWithParam<bool> {};

TEST_P(LateJoinTest, ALateRoomIsLeftAtOnceAndStartsNothingWhenTheSearchWasCancelled) {
    const bool openRoom = GetParam();
    auto relay = relay::LoopbackRelay::Create();
    auto host = InLobby(relay, 3);
    if (openRoom) {
        Net(*host).Battle(false, [] {});
        ASSERT_TRUE(host->StepUntil([&] { return host->client().InRoom(); }));
        host->client().SetRoomOpen(true);
        host->client().SetRoomVisible(true);
        host->Step();
    }
    const std::uint64_t roomsBefore = relay->core().stats().rooms;
    auto f = InLobby(relay, 4);
    UIButtonBattle& button = BattleButton(*f);
    ASSERT_TRUE(Tap(*f, button.btnBattle));
    // With no room to join, the create follows the refused join.
    const std::uint64_t refusals = relay->core().stats().errorsSent;
    ASSERT_TRUE(UntilRequestOut(*f, [&] { return openRoom || relay->core().stats().errorsSent > refusals; }));
    ASSERT_TRUE(Tap(*f, button.btnCancle));
    EXPECT_FALSE(button.IsSearching());
    std::vector<FlowWorld*> both{host.get(), f.get()};
    int frames = 0;
    Rounds(both, [&] { return ++frames > 50; });
    EXPECT_FALSE(f->client().InRoom());
    EXPECT_FALSE(Net(*f).IsJoinedRoom());
    EXPECT_EQ(relay->core().stats().rooms, roomsBefore);
    if (openRoom) {
        EXPECT_EQ(host->client().currentRoom()->playerCount(), 1);
    }
    MatchFound* popup = f->world->FindObjectOfType<MatchFound>(true);
    EXPECT_TRUE(popup == nullptr || !popup->IsShown());
    EXPECT_EQ(ActiveScene(*f), Constant::SCENE_MENU);
    EXPECT_TRUE(button.IsInteractable());
    EXPECT_FALSE(f->links().openDialog.has_value());
}

INSTANTIATE_TEST_SUITE_P(Requests, LateJoinTest, ::testing::Values(true, false), [](const auto& info) {
    return info.param ? "JoinOfAnOpenRoom" : "CreateOfANewRoom";
});

// Cancel, then battle again at once while the cancelled join is still on its way: the search
// ends in one room, once, and no error follows it.
TEST(Matchmaking, SearchingAgainRightAfterACancelEndsInOneRoomWithoutAnError) {
    auto relay = relay::LoopbackRelay::Create();
    auto f = InLobby(relay, 4);
    NetworkMgr& network = Net(*f);
    int found = 0, failed = 0;
    network.OnSearchFailed.Add([&](const std::string&) { ++failed; });
    network.Battle(false, [&] { ++found; });
    ASSERT_TRUE(UntilRequestOut(*f));
    ASSERT_TRUE(network.CancleFindMatch());
    network.Battle(false, [&] { ++found; });
    ASSERT_TRUE(f->StepUntil([&] { return found > 0; }, 300));
    f->Step(int(2 * NetworkMgr::kConnectWaitSeconds / FlowWorld::kFrame));
    EXPECT_EQ(found, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(f->links().openDialog.has_value());
    EXPECT_TRUE(f->client().InRoom());
    EXPECT_TRUE(network.IsJoinedRoom());
    EXPECT_EQ(relay->core().stats().rooms, 1u);
}

// A search that cannot reach the relay, or loses it while its join is out, ends with an error
// dialog and a battle button that works again.
class SearchFailureTest : public ::testing::TestWithParam<bool> {};

TEST_P(SearchFailureTest, ShowsAnErrorAndGivesTheButtonBack) {
    const bool cutDuringJoin = GetParam();
    auto f = InLobby(cutDuringJoin ? relay::LoopbackRelay::Create() : nullptr);
    UIButtonBattle& button = BattleButton(*f);
    int failed = 0;
    Net(*f).OnSearchFailed.Add([&](const std::string&) { ++failed; });
    ASSERT_TRUE(Tap(*f, button.btnBattle));
    EXPECT_FALSE(button.IsInteractable());
    if (cutDuringJoin) {
        ASSERT_TRUE(UntilRequestOut(*f));
        f->link->SetCut(true);
    }
    ASSERT_TRUE(f->StepUntil([&] { return f->links().openDialog.has_value(); }, 1500));
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(f->links().openDialog->button, "OK");
    EXPECT_FALSE(f->links().openDialog->title.empty());
    EXPECT_FALSE(f->links().openDialog->text.empty());
    ASSERT_TRUE(f->StepUntil([&] { return button.IsInteractable(); }, 100));
    EXPECT_FALSE(button.IsSearching());
    EXPECT_FALSE(Net(*f).IsSearching());
    EXPECT_FALSE(button.objCancle->activeSelf());
    EXPECT_EQ(ActiveScene(*f), Constant::SCENE_MENU);
    // No create was tried without a connection.
    EXPECT_FALSE(f->client().InRoom());
}

INSTANTIATE_TEST_SUITE_P(Disconnected, SearchFailureTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "LinkCutDuringTheJoin" : "NoRelay"; });

// PASS_FIND_MATCH: the button plays offline, alone, and the battle loads straight away.
TEST(Matchmaking, PassFindMatchPlaysAloneOffline) {
    auto relay = relay::LoopbackRelay::Create();
    FlowWorld::Setup setup;
    setup.loopback = relay;
    FlowWorld f(std::move(setup));
    KestrelConfig::Of(*f.world)->PASS_FIND_MATCH = true;
    f.world->scenes().LoadScene(Constant::SCENE_MENU);
    ASSERT_TRUE(f.StepUntil([&] { return Net(f).IsJoinLobby; }, 200));
    UIButtonBattle& button = BattleButton(f);
    EXPECT_TRUE(button.passFindMatch);
    ASSERT_TRUE(Tap(f, button.btnBattle));
    ASSERT_TRUE(f.StepUntil([&] { return ActiveScene(f) == Constant::SCENE_GAME; }, 300));
    EXPECT_TRUE(f.client().offlineMode());
    ASSERT_TRUE(f.client().InRoom());
    EXPECT_EQ(f.client().currentRoom()->playerCount(), 1);
    EXPECT_TRUE(f.client().isMasterClient());
    EXPECT_EQ(relay->core().stats().rooms, 0u);  // nothing on the relay
    MatchFound* popup = f.world->FindObjectOfType<MatchFound>(true);
    EXPECT_TRUE(popup == nullptr || !popup->IsShown());
    EXPECT_NE(f.world->FindObjectOfType<GameManager>(true), nullptr);
}

}  // namespace
}  // namespace kestrel::test
