/*
 * Drives the realtime client from connection to battle room and turns its callbacks into the
 * progress of one search. Battle starts the Search routine, which puts the client in the wanted
 * mode, online or offline, waits until it is connected to the master, publishes the player's
 * properties and asks for a random room. From there the callbacks carry on: a failed random join
 * leads to CreateRoom, a joined room ends the search, and other failures go through Fail. The
 * flags searching_, withdrawn_ and goingOffline_ tell a callback whether its event still belongs
 * to a wanted search, so they must be set before the request that triggers it.
 */
#include "flow/NetworkMgr.h"

#include "data/HeroesDataConfig.h"
#include "data/RewardBattleConfig.h"
#include "flow/FlowLinks.h"
#include "flow/LoadingMgr.h"
#include "flow/OfflineBattleTape.h"
#include "foundation/GameDataMgr.h"
#include "foundation/KestrelConfig.h"
#include "foundation/PlayerProp.h"
#include "foundation/RoomProp.h"
#include "gameserver/GameServerMgr.h"
#include "gameserver/UIDataMgr.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/net/LocalAddress.h"
#include "platform/net/RealtimeClient.h"
#include "platform/realtime/RealtimeSystem.h"

#include <fmt/format.h>

namespace kestrel {

namespace {

KestrelConfig& Settings(World& world) {
    return KestrelConfig::OrDefaults(world);
}

// Finds the component registered as the singleton of type T. The cast relies on the slot for T
// holding a T. The result can be null, so callers test it.
template <class T>
T* Registered(World& world) {
    return static_cast<T*>(world.SingletonSlot(typeid(T)).get());
}

}  // namespace

NetworkMgr* NetworkMgr::Of(World& world) {
    return Registered<NetworkMgr>(world);
}

std::string NetworkMgr::ShownRoomName(const std::string& name) {
    // "123456-9f3a0c" gives "123456"; a name without a dash is returned whole.
    const auto dash = name.find('-');
    return dash == std::string::npos ? name : name.substr(0, dash);
}

std::string NetworkMgr::MakeRoomName(std::int64_t unixSeconds, Random& rng) {
    // The seconds as a 32-bit count without its first four digits: six digits today.
    const std::string seconds = std::to_string(static_cast<std::int32_t>(unixSeconds));
    // 1700001234 becomes "001234", while a text of four digits or fewer, such as "0" when there is
    // no clock, is kept whole. The suffix is the low 24 bits of a random number, padded to six hex
    // digits.
    const std::string shown = seconds.size() > 4 ? seconds.substr(4) : seconds;
    return fmt::format("{0}-{1:06x}", shown, rng.NextUInt32() & 0xFFFFFFu);
}

RealtimeClient& NetworkMgr::client() const {
    return RealtimeSystem::Of(world()).client();
}

bool NetworkMgr::TestLobby() const {
    return Settings(world()).BATTLE_WITH_DEV_MODE;
}

void NetworkMgr::Initiate() {
    // A second NetworkMgr removes itself before it registers as a listener, so callbacks are not
    // handled twice. Start makes the same test, which keeps a duplicate from connecting.
    if (!IsInstance()) {
        ::kestrel::Destroy(gameObject());
        return;
    }
    world().scenes().DontDestroyOnLoad(gameObject());
    const FlowLinks& links = FlowLinks::Of(world());
    rng_ = Random(links.seed, 0x6e6574ull);
    client().AddListener(this);
    listening_ = true;
}

void NetworkMgr::Start() {
    if (IsInstance()) Connect();
}

void NetworkMgr::OnDestroy() {
    // The realtime system may already be gone when the world shuts down, so it is looked up with a
    // null test here instead of through client().
    if (listening_)
        if (auto* system = world().GetSystem<RealtimeSystem>()) system->client().RemoveListener(this);
    listening_ = false;
    SingletonComponent<NetworkMgr>::OnDestroy();
}

void NetworkMgr::Connect() {
    RealtimeClient& c = client();
    // Makes repeated calls harmless: Search calls this for each online battle, and a connection
    // that is up, being made or being restored is left alone.
    if (c.IsConnected() || c.state() == ClientState::Connecting || c.IsReconnecting()) return;
    const FlowLinks& links = FlowLinks::Of(world());
    // A battle whose connection drops is rejoined within the relay's window.
    c.SetAutoRejoin(true);
    c.SetAppVersion(Settings(world()).GAME_SERVER_VERSION + links.appVersionSuffix);
    // With no relay configured nothing is attempted and nothing is reported here; an online search
    // then runs out its wait and fails.
    if (links.relayHost.empty()) return;
    if (!c.Connect(links.relayHost, links.relayPort, RealtimeSystem::Of(world()).NowMs()))
        Log::Error("Cannot reach the realtime service at {0}:{1}", links.relayHost, links.relayPort);
}

void NetworkMgr::OnConnectedToMaster() {
    Log::Info("Connected To Master.");
    if (!client().offlineMode()) client().JoinLobby();
}

void NetworkMgr::OnJoinedLobby() {
    IsJoinLobby = true;
}

void NetworkMgr::OnDisconnected(const std::string& reason) {
    IsJoinLobby = false;
    isJoinedRoom_ = false;
    // Only an unexpected loss fails the search. Search itself disconnects to change mode:
    // goingOffline_ covers the way to offline play, and offlineMode(), still true at that point,
    // covers the way back.
    if (searching_ && !goingOffline_ && !client().offlineMode()) Fail("disconnected: " + reason);
}

void NetworkMgr::UpdateUserInfo() {
    KestrelConfig& settings = Settings(world());
    UIDataMgr* mirror = Registered<UIDataMgr>(world());
    std::uint8_t hero = mirror && mirror->userData ? mirror->userData->heroSelectedId : 0;
    // A non-zero testing id overrides the player's choice, and 0 from both falls back to Tom. With
    // hero 3 selected, testing id 0 gives 3 and testing id 5 gives 5.
    if (settings.HERO_TESTING_ID != 0) hero = settings.HERO_TESTING_ID;
    if (hero == 0) hero = static_cast<std::uint8_t>(HeroType::Tom);
    heroUsing_ = hero;
    const int level = mirror && mirror->heroesData ? mirror->heroesData->GetHeroLevel(hero) : 1;
    const std::string name = mirror && mirror->userData ? mirror->userData->displayName : std::string();
    client().SetLocalPlayerProperties(
        Properties{{PlayerProp::HeroType, Value(hero)},
                   {PlayerProp::HeroLevel, Value(static_cast<std::uint8_t>(level))},
                   {PlayerProp::DisplayName, Value(name)}});
    // The battle's reward table follows the hero announced for it.
    if (GameDataMgr* data = Registered<GameDataMgr>(world()))
        if (RewardBattleConfig* rewards = data->rewardBattleConfig.get()) rewards->Initiate(hero);
}

// Starts a search, replacing one still waiting in its routine. Clearing withdrawn_ matters after a
// cancel: a join still under way may then complete this new search instead of being left. An empty
// onMatchFound also replaces the former callback, and the joined room then loads the battle
// directly.
void NetworkMgr::Battle(bool offline, std::function<void()> onMatchFound) {
    Log::Info("battle with format :{0}", offline);
    OnMatchFound = std::move(onMatchFound);
    if (search_) StopRoutine(search_);
    withdrawn_ = false;
    searching_ = true;
    createAttempts_ = 0;
    search_ = StartRoutine(Search(offline || Settings(world()).BATTLE_WITH_OFFLINE));
}

// Runs across frames until the client is ready to take a join, then hands over to JoinRandom. Each
// wait lets other code run, so state and singletons have to be read again after it.
Routine NetworkMgr::Search(bool offline) {
    RealtimeClient& c = client();
    if (offline) {
        if (!c.offlineMode()) {
            // Leaving the relay for the offline one: this disconnect is not a failure.
            goingOffline_ = true;
            if (c.InRoom()) c.LeaveRoom();
            if (c.InLobby()) c.LeaveLobby();
            c.Disconnect();
            // The mode is changed only once the disconnect has completed. goingOffline_ stays set
            // through this wait because OnDisconnected may arrive during it.
            co_await Until([&c] { return c.state() == ClientState::Disconnected; });
            goingOffline_ = false;
            if (!c.SetOfflineMode(true)) {
                // Cleared before Fail, here and on the other failing paths, because Fail stops the
                // routine that search_ names, and that would be this running one.
                search_ = 0;
                Fail("offline play is not available");
                co_return;
            }
        }
        // The offline relay welcomes the client like any other before it takes a join.
        co_await Until([&c] { return c.state() != ClientState::Connecting; });
        if (c.state() != ClientState::ConnectedToMaster) {
            search_ = 0;
            Fail("the offline relay did not answer");
            co_return;
        }
    } else {
        if (c.offlineMode()) {
            if (c.InRoom()) c.LeaveRoom();
            co_await Until([&c] { return !c.InRoom() && c.state() != ClientState::Leaving; });
            c.Disconnect();
            // The offline relay lets go a frame later; only then can the mode change.
            co_await Until([&c] { return c.state() == ClientState::Disconnected; });
            c.SetOfflineMode(false);
        }
        Connect();
        float waited = 0;
        // Polls once a frame for up to 5 s. Unscaled time is counted, so a paused or slowed game
        // does not stretch the wait.
        while (c.state() != ClientState::ConnectedToMaster && waited < kConnectWaitSeconds) {
            co_await NextFrame{};
            waited += world().time().unscaledDeltaTime;
        }
        if (c.state() != ClientState::ConnectedToMaster) {
            search_ = 0;
            // Still connected but not at the master means the client is occupied with something
            // else, such as a room or a join, hence the separate reason.
            Fail(c.IsConnected() ? "the realtime service is busy" : "not connected to the realtime service");
            co_return;
        }
        // A ticket about to run out is renewed first: the relay refuses an expired one at the join
        // (and at a rejoin later in the battle).
        const FlowLinks& links = FlowLinks::Of(world());
        const std::int64_t now = links.wallClockSeconds ? links.wallClockSeconds() : 0;
        if (GameServerMgr* session = Registered<GameServerMgr>(world());
            session && session->JoinTicketDue(now)) {
            // Shared with the callback because the reply may come after this routine has stopped
            // waiting or has been stopped; a reference to a local would dangle by then.
            auto answered = std::make_shared<bool>(false);
            session->RenewJoinTicket([answered](bool) { *answered = true; });
            float asked = 0;
            while (!*answered && asked < kConnectWaitSeconds) {
                co_await NextFrame{};
                asked += world().time().unscaledDeltaTime;
            }
            // The session is looked up again because it may have gone during the wait. Its ticket
            // is taken whether the renewal succeeded, failed or timed out, so a late reply does
            // not block the search.
            if (GameServerMgr* s = Registered<GameServerMgr>(world())) c.SetJoinTicket(s->joinTicket);
        }
    }
    UpdateUserInfo();
    // The routine's work is done. JoinRandom can call Fail, which must not find this routine still
    // listed as running.
    search_ = 0;
    JoinRandom();
}

void NetworkMgr::JoinRandom() {
    Log::Info("Do Join Random Room.");
    RealtimeClient& c = client();
    bool sent = false;
    if (TestLobby()) {
        TypedLobby lobby{kTestLobby, LobbyType::SqlLobby};
        // A SQL_MATCHING_ID of 7 gives the filter "C0 = 7". CreateRoom writes the same setting
        // into C0 and names the same lobby, so the two must change together.
        sent = c.JoinRandomRoom(fmt::format("C0 = {0}", Settings(world()).SQL_MATCHING_ID), MAX_PLAYER,
                                MatchmakingMode::FillRoom, &lobby);
    } else {
        sent = c.JoinRandomRoom();
    }
    if (!sent) Fail("the room search could not be sent");
}

// Finding no room is an ordinary outcome and leads to creating one. Only a lost connection ends
// the search here, and a reply that comes after the search has ended is ignored.
void NetworkMgr::OnJoinRandomFailed(ErrorCode, const std::string&) {
    if (!searching_) return;
    if (!client().IsConnected()) {
        Fail("not connected to the realtime service");
        return;
    }
    Log::Info("No rooms available. Creating a room.");
    CreateRoom();
}

void NetworkMgr::CreateRoom() {
    Log::Info("Do Creating a room.");
    ++createAttempts_;
    const FlowLinks& links = FlowLinks::Of(world());
    const std::int64_t now = links.wallClockSeconds ? links.wallClockSeconds() : 0;
    const std::string name = MakeRoomName(now, rng_);
    RoomOptions options;
    options.maxPlayers = MAX_PLAYER;
    options.isOpen = false;
    options.isVisible = false;
    options.cleanupCacheOnLeave = false;
    bool sent = false;
    if (TestLobby()) {
        options.customRoomProperties = Properties{{RoomProp::C0, Value(Settings(world()).SQL_MATCHING_ID)},
                                                  {RoomProp::MasterIP, Value(LocalAddress::IPv4())}};
        options.customRoomPropertiesForLobby = {RoomProp::C0, RoomProp::MasterIP};
        TypedLobby lobby{kTestLobby, LobbyType::SqlLobby};
        sent = client().CreateRoom(name, options, &lobby);
    } else {
        sent = client().CreateRoom(name, options);
    }
    if (!sent) Fail("the room could not be created");
}

void NetworkMgr::OnCreateRoomFailed(ErrorCode code, const std::string& message) {
    if (!searching_) return;
    // Only a name clash is worth another try, since CreateRoom draws a new suffix. Battle resets
    // the counter and CreateRoom raises it, so refusals 1 and 2 retry and refusal 3 fails the
    // search.
    if (code == ErrorCode::GameIdAlreadyExists && createAttempts_ < kCreateAttempts &&
        client().IsConnected()) {
        CreateRoom();
        return;
    }
    Fail("the room could not be created: " + message);
}

void NetworkMgr::OnJoinRoomFailed(ErrorCode, const std::string& message) {
    if (searching_) Fail("the room could not be joined: " + message);
}

void NetworkMgr::OnJoinedRoom() {
    RealtimeClient& c = client();
    if (withdrawn_ || !searching_) {
        // The search was cancelled after its join or create went out: leave at once.
        Log::Info("Joined room after the search was cancelled; leaving it");
        withdrawn_ = false;
        c.LeaveRoom();
        return;
    }
    Log::Info("Joined Room");
    // A room from an earlier request may complete a search still waiting to send its own.
    if (search_) StopRoutine(search_);
    search_ = 0;
    // The flags are settled before OnMatchFound runs, so the callback sees a joined room and no
    // search, and a cancel from within it is refused.
    searching_ = false;
    isJoinedRoom_ = true;
    const Room* room = c.currentRoom();
    roomName_ = room ? room->name : std::string();
    // The game's own offline battle is recorded from here, so the backend can play it again.
    if (c.offlineMode() && Settings(world()).GAME_MODE == GameMode::BATTLE_OFFLINE)
        if (OfflineBattleTape* tape = OfflineBattleTape::Of(world())) tape->Begin(world());
    if (OnMatchFound) {
        OnMatchFound();
    } else if (LoadingMgr* loading = LoadingMgr::Of(world())) {
        loading->ShowLoadingGameScene();
    }
    // Runs after the callback, which therefore still sees the former masterIpAddress. A player who
    // is not the master keeps the former value when the room carries no address.
    if (c.isMasterClient()) {
        masterIpAddress = LocalAddress::IPv4();
    } else if (room) {
        auto it = room->customProperties.find(RoomProp::MasterIP);
        const std::string* text =
            it == room->customProperties.end() ? nullptr : it->second.Get<std::string>();
        if (text) {
            masterIpAddress = *text;
        } else {
            Log::Info("CustomProperties missing MasterIP");
        }
    }
}

void NetworkMgr::OnLeftRoom() {
    isJoinedRoom_ = false;
}

void NetworkMgr::OnRoomListUpdate(const std::vector<RoomInfo>&) {
    Log::Info("Has Room : {0}", client().roomList().size());
}

// Returns false once a room is joined, as it is then too late to cancel; LeaveGame is the way out.
// Otherwise the search ends without a dialog or OnSearchFailed.
bool NetworkMgr::CancleFindMatch() {
    if (isJoinedRoom_) return false;
    if (search_) StopRoutine(search_);
    search_ = 0;
    // A join or create already sent may still complete: that room is left when it does.
    const ClientState state = client().state();
    // Set only while a request is under way. In any other state no room is due, and the flag would
    // have nothing to apply to.
    withdrawn_ = state == ClientState::Joining;
    searching_ = false;
    return true;
}

void NetworkMgr::CloseTheRoom() {
    RealtimeClient& c = client();
    if (!c.IsConnected()) return;
    c.SetRoomOpen(false);
    c.SetRoomVisible(false);
}

void NetworkMgr::LeaveGame() {
    RealtimeClient& c = client();
    if (c.InRoom()) c.LeaveRoom();
    isJoinedRoom_ = false;
}

// The single exit for a failed search. The state is reset before the dialog and the event go out,
// so a handler of OnSearchFailed may call Battle again at once.
void NetworkMgr::Fail(const std::string& reason) {
    Log::Error("Room search failed: {0}", reason);
    if (search_) StopRoutine(search_);
    search_ = 0;
    goingOffline_ = false;
    searching_ = false;
    withdrawn_ = false;
    FlowLinks::Of(world()).ShowDialog(
        FlowDialog{"Cannot Find A Match",
                   "We could not start a battle. Please check your connection and try again.",
                   "OK",
                   {},
                   {},
                   {}});
    OnSearchFailed.Invoke(reason);
}

void NetworkMgr::ActiveGameServer() {
    if (gameServerActive_) return;
    // Set even when a session already exists, so later calls do nothing, also after that session
    // is gone.
    gameServerActive_ = true;
    if (Registered<GameServerMgr>(world())) return;
    GameObject& object = world().CreateObject("GameServerMgr");
    // Kept inactive while the component is added and objGameServerMgr sets it up, so the session
    // wakes with its settings in place. Activating must remain the last step.
    object.SetActive(false);
    GameServerMgr& session = object.AddComponent<GameServerMgr>();
    if (objGameServerMgr) objGameServerMgr(session);
    world().scenes().DontDestroyOnLoad(object);
    object.SetActive(true);
}

}  // namespace kestrel
