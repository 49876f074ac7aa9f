/*
 * Runs a battle from scene load to its winner through room events: the master decides and raises
 * an event, and the clients, itself included, act when it arrives. Awake joins the network, Start
 * spawns the master's hero or reports the loaded scene to the master, and the master's timers lead
 * to bots, start and zone. A death goes from OnDeadHandle to the master's numbering and returns
 * through OnPlayerDead, which lowers the living count and looks for a winner. The ledger shared by
 * these steps lets deaths be sent again after a reconnect or master switch without being counted
 * twice.
 */
#include "battle/GameManager.h"

#include "battle/HeroesSpawner.h"
#include "battle/IBattleItems.h"
#include "battle/IBattleScreens.h"
#include "battle/IBattleZone.h"
#include "battle/NetDeathNotice.h"
#include "battle/NetDeathReport.h"
#include "battle/NetEventIDs.h"
#include "battle/NetLateStart.h"
#include "battle/RaiseEventCustom.h"
#include "foundation/Extention.h"
#include "foundation/KestrelConfig.h"
#include "foundation/Util.h"
#include "platform/base/Log.h"
#include "platform/core/World.h"
#include "platform/realtime/NetworkView.h"
#include "platform/realtime/RealtimeSystem.h"

#include <exception>

namespace kestrel {

namespace {

KestrelConfig& Settings(World& world) {
    return KestrelConfig::OrDefaults(world);
}

RaiseEventOptions ToAll() {
    RaiseEventOptions options;
    options.receivers = ReceiverGroup::All;
    return options;
}

RaiseEventOptions ToMaster() {
    RaiseEventOptions options;
    options.receivers = ReceiverGroup::MasterClient;
    return options;
}

}  // namespace

// Looks in the world's slot first, then searches the world and stores what it finds for the next
// call. The static_cast relies on this slot holding nothing but a GameManager.
GameManager* GameManager::Of(World& world) {
    Ref<Component>& slot = world.SingletonSlot(typeid(GameManager));
    if (auto* registered = static_cast<GameManager*>(slot.get())) return registered;
    if (auto* found = world.FindObjectOfType<GameManager>(true)) {
        slot = Ref<Component>(found);
        return found;
    }
    return nullptr;
}

template <class T>
T* GameManager::Find() const {
    return world().FindObjectOfType<T>(true);
}

RealtimeClient& GameManager::client() const {
    return RealtimeSystem::Of(world()).client();
}

// Prefers the spawner found in Awake and searches again when there was none. The result can still
// be null, so callers check it.
HeroesSpawner* GameManager::HeroSpawner() const {
    if (auto* spawner = static_cast<HeroesSpawner*>(heroSpawner_.get())) return spawner;
    return Find<HeroesSpawner>();
}

// Null until Initiate has set the local character, since a dynamic_cast of null gives null.
IBattleCharacter* GameManager::PlayerMgr() const {
    return dynamic_cast<IBattleCharacter*>(playerManager_.get());
}

// The ledger clamps the value first and listeners get the clamped count, so -1 reaches them as 0.
void GameManager::SetRanking(int value) {
    ledger_.SetRanking(value);
    OnRankChange.Invoke(ledger_.Ranking());
}

void GameManager::Awake() {
    world().SingletonSlot(typeid(GameManager)) = Ref<Component>(this);
    RealtimeClient& c = client();
    connected_ = c.IsConnected();
    // Without a connection no view or listener is set up here, and connected_ stays false so that
    // Start does nothing either.
    if (!connected_) {
        Log::Error("Not connected to the realtime service, back to the loading scene");
        Util::LoadScene(world(), "LoadingScene");
        return;
    }
    if (auto* zone = Find<IBattleZone>()) zone->SetZoneVisible(false);
    isMasterClient_ = c.isMasterClient();
    currentGameMode_ = Settings(world()).GAME_MODE;
    heroSpawner_ = Ref<Component>(Find<HeroesSpawner>());

    c.rpcs().Register("LoadedSceneCompleteMasterRPC", &GameManager::LoadedSceneCompleteMasterRPC);
    auto* view = gameObject().GetComponent<NetworkView>();
    if (!view) view = &gameObject().AddComponent<NetworkView>();
    view->AddRpcTarget(this);
    // The fixed id is the same on every client, which is how a call made on one client's view
    // finds this object on the master.
    view->SetViewId(kSceneViewId);
    c.AddListener(this);
}

void GameManager::OnDestroy() {
    if (auto* system = world().GetSystem<RealtimeSystem>()) system->client().RemoveListener(this);
    Ref<Component>& slot = world().SingletonSlot(typeid(GameManager));
    // Cleared only while it still points here, so a newer GameManager that took the slot in its
    // Awake keeps it.
    if (slot.get() == this) slot = Ref<Component>();
}

void GameManager::Start() {
    if (!connected_) return;
    sceneStartTime_ = world().time().time;
    RealtimeClient& c = client();
    // Read again because the master may have changed between Awake and Start.
    isMasterClient_ = c.isMasterClient();
    if (isMasterClient_) {
        c.SetRoomVisible(true);
        c.SetRoomOpen(true);
        HeroesSpawner* spawner = HeroSpawner();
        const Room* room = c.currentRoom();
        const Player* self = room ? room->GetPlayer(c.localActorNumber()) : nullptr;
        if (spawner && self) {
            // A failed spawn is only logged, so the start phase below is still scheduled for the
            // other players.
            try {
                spawner->SpawnCharacter(*self);
            } catch (const std::exception& e) {
                Util::Loged(e);
            }
        }
        if (currentGameMode_ != GameMode::HERO_TRAINNING) ScheduleStartPhase();
    } else if (c.InRoom()) {
        auto* view = gameObject().GetComponent<NetworkView>();
        // The master answers this call with the item layout and this client's hero, so a client
        // that is not master spawns nothing itself here. The actor number travels as one byte, the
        // type the handler takes.
        view->RPC("LoadedSceneCompleteMasterRPC", ReceiverGroup::MasterClient,
                  static_cast<std::uint8_t>(c.localActorNumber() & 0xFF));
    }
    // Touch input stays off until BeginPlaying turns it on after a delay.
    if (auto* screens = Find<IBattleScreens>()) screens->SetTouchInput(false);
}

// Runs on the master from Start, and again on a client that becomes master before the battle
// begins. The timers are not cancelled when the role moves; each callback checks for the master
// itself, so those left on a former master do nothing.
void GameManager::ScheduleStartPhase() {
    KestrelConfig& settings = Settings(world());
    ESTIMATE_TIME_SPAWN_BOT = settings.SECOND_TIME_START_PHASE;
    if (!botsSpawned_) StartRoutine(BotRoutine(ESTIMATE_TIME_SPAWN_BOT));
    // With CONTROL_START_GAME set no start timer runs, and the battle waits for another call of
    // StartGame.
    if (!settings.CONTROL_START_GAME) {
        const float t =
            settings.SECOND_TIME_START_PHASE + static_cast<float>(Util::RandInt(Util::rng(world()), 4, 9));
        Extention::DelayCall(*this, t, [this] { StartGame(); });
        // With a start phase of 20 s and a draw of 6, the battle starts at 26 s and the room
        // closes at 21 s, so nobody joins in the last five seconds.
        Extention::DelayCall(*this, t - 5.0f, [this] { CloseTheRoom(); });
    }
    if (!zoneAnnounced_)
        Extention::DelayCall(*this, settings.SECOND_TIME_DELAY_SCALE_MAP, [this] { ActiveMapScale(); });
}

Routine GameManager::BotRoutine(float wait) {
    KestrelConfig& settings = Settings(world());
    int n = settings.GetBotBattle(Util::rng(world()));
    // The game mode overrides the configured number: training has no bots, the tutorial a fixed
    // count.
    if (currentGameMode_ == GameMode::HERO_TRAINNING) n = 0;
    if (currentGameMode_ == GameMode::BATTLE_TUTORIAL) n = settings.BOTS_BATTLE_TUTORIAL;
    co_await WaitSeconds(wait);
    RealtimeClient& c = client();
    // Checked after the wait, because meanwhile the master role may have moved or a SPAWN_BOTS
    // event may have reported bots already.
    if (!c.isMasterClient() || n <= 0 || botsSpawned_) co_return;
    if (HeroesSpawner* spawner = HeroSpawner()) {
        // Set before spawning, so another routine that wakes later adds no second group.
        botsSpawned_ = true;
        spawner->SpawnBotsRPC(n, c.localActorNumber());
    }
}

void GameManager::OnLoadingComplete() {
    if (auto* screens = Find<IBattleScreens>()) screens->HideLoading();
    OnLoadingCompleted.Invoke();
    // Start schedules no start phase for training, so the battle begins as soon as loading ends.
    if (currentGameMode_ == GameMode::HERO_TRAINNING) StartGame();
}

void GameManager::Update() {
    // The clock runs only during play; the master sends it to late and returning members as the
    // elapsed time.
    if (isPlaying_) timePlay_ += world().time().deltaTime;
    // The room details are refreshed each frame only until BeginPlaying clears the flag.
    if (isUpdateRoomInfo_) {
        if (const Room* room = connected_ ? client().currentRoom() : nullptr) {
            roomInfo = RoomInfo{room->name, room->playerCount(), room->maxPlayers};
        }
    }
}

void GameManager::Initiate(IBattleCharacter& character) {
    // The character is held as a component and PlayerMgr casts it back. One that is no Component
    // would leave the reference null, and this client would then have no main player.
    playerManager_ = Ref<Component>(dynamic_cast<Component*>(&character));
    if (auto* screens = Find<IBattleScreens>()) screens->BindLocalCharacter(character);
}

// True only for the hero set by Initiate; other characters this client owns, such as bots, do not
// count.
bool GameManager::IsMainPlayer(int playerId) const {
    IBattleCharacter* own = PlayerMgr();
    return own && own->BattlePlayerId() == playerId;
}

IBattleCharacter* GameManager::GetPlayer(int playerId) const {
    HeroesSpawner* spawner = HeroSpawner();
    return spawner ? spawner->GetPlayer(playerId) : nullptr;
}

// --- battle start

void GameManager::StartGame() {
    RealtimeClient& c = client();
    if (!c.isMasterClient()) return;
    CloseTheRoom();
    // Set before the event returns, so a client whose loaded-scene call arrives in between is
    // still sent a late start.
    started_ = true;
    // Deaths already numbered (and on their way to everyone) are not counted again.
    SetRanking(ledger_.Living(CharacterIds()));
    // With 10 characters, one of them a leaver already numbered, everyone is sent 9. Play begins
    // in ReceiveStart, on the master too.
    c.RaiseEvent(NetEventIDs::GM_START_GAME, Value(static_cast<std::uint8_t>(ledger_.Ranking())), ToAll());
}

// Without a spawner the list is empty; Living then gives 0 and Number refuses every death.
std::vector<int> GameManager::CharacterIds() const {
    std::vector<int> ids;
    if (HeroesSpawner* spawner = HeroSpawner()) {
        for (IBattleCharacter* character : spawner->Players()) ids.push_back(character->BattlePlayerId());
    }
    return ids;
}

// A timed start runs this twice, five seconds ahead and again from StartGame, which covers starts
// made without the timer.
void GameManager::CloseTheRoom() {
    RealtimeClient& c = client();
    if (!c.isMasterClient()) return;
    c.SetRoomOpen(false);
    c.SetRoomVisible(false);
}

void GameManager::LoadedSceneCompleteMasterRPC(std::uint8_t actorNumber) {
    RealtimeClient& c = client();
    if (!c.isMasterClient()) return;
    const int sender = c.currentRpcSender();
    // An actor may report only its own scene as loaded; a sender of 0 passes the check.
    if (sender != 0 && sender != actorNumber) {
        Log::Warning("Loaded-scene call for actor {0} sent by actor {1}, ignored", int(actorNumber), sender);
        return;
    }
    const int actor = actorNumber;
    if (auto* items = Find<IBattleItems>()) items->SendLayoutTo(actor);
    if (HeroesSpawner* spawner = HeroSpawner()) spawner->SpawnHeroMasterRPC(actor);
    // erase returns how many entries it removed, so the history goes out once per return, and not
    // at all to a member loading for the first time.
    if (returning_.erase(actor)) {
        // A member back from away missed the deaths announced meanwhile: every one again,
        // in the order they were numbered (it counts each once).
        for (const DeathLedger::Death& d : ledger_.History()) {
            const NetDeathNotice notice = NetDeathNotice::Of(d.source, static_cast<std::int16_t>(d.dierId),
                                                             static_cast<std::uint8_t>(d.rank));
            RaiseEventCustom::SendEvent(c, NetEventIDs::GM_HAS_PLAYER_DEAD, notice.Encode(), {actor});
        }
    }
    // started_ is set only on the master that ran StartGame; a later master knows of the running
    // battle from isPlaying_.
    if (started_ || isPlaying_) {
        // The newcomer's own hero (just spawned) is among the living it is told of.
        const NetLateStart late{static_cast<std::uint8_t>(ledger_.Living(CharacterIds())), timePlay_};
        // Sent after the repeated deaths, because each of those sets the receiver's living count
        // to its rank - 1 and the current count has to come last.
        RaiseEventCustom::SendEvent(c, NetEventIDs::GM_START_GAME_LATE, late.Encode(), {actor});
    }
}

void GameManager::BeginPlaying(bool isLate) {
    OnGameStart.Invoke(isLate);
    // Cleared after the call, so each start listener hears of one start only.
    OnGameStart.Clear();
    auto* screens = Find<IBattleScreens>();
    if (screens) screens->PlayBattleMusic();
    isUpdateRoomInfo_ = false;
    isPlaying_ = true;
    Extention::DelayCall(*this, kTouchInputDelay, [this] {
        // The screens are looked up again when the delay ends, since they may be gone by then.
        if (auto* s = Find<IBattleScreens>()) s->SetTouchInput(true);
    });
}

void GameManager::ReceiveStart(const Value& content) {
    std::uint8_t alive = 0;
    if (!FromValue(content, alive)) {
        Log::Error("Malformed battle start");
        return;
    }
    // A second start, for instance from the timer of a new master, must not reset the count of a
    // running battle.
    if (isPlaying_) return;
    // The master too takes the announced count: a death it numbered before the start
    // comes back before this event and must not be counted twice.
    SetRanking(alive);
    BeginPlaying(false);
}

void GameManager::ReceiveLateStart(const Value& content) {
    if (isPlaying_) {
        // Back from away: the master's count and clock replace what this client had.
        if (!awaitingResync_) return;
        // Cleared first, so one request takes one answer; a late start that nobody asked for
        // leaves a running battle alone.
        awaitingResync_ = false;
        if (NetLateStart late; NetLateStart::Decode(content, late)) {
            SetRanking(late.alive);
            timePlay_ = late.elapsed;
        }
        return;
    }
    awaitingResync_ = false;
    // Content that cannot be read leaves count and clock as they were, but play still begins, so
    // the newcomer is not left waiting.
    if (NetLateStart late; NetLateStart::Decode(content, late)) {
        SetRanking(late.alive);
        timePlay_ = late.elapsed;
    }
    BeginPlaying(true);
}

// --- deaths

void GameManager::OnDeadHandle(const DamageSource& source, int dierId) {
    // Training ranks nobody, so its deaths are neither reported nor numbered.
    if (currentGameMode_ == GameMode::HERO_TRAINNING) return;
    const int killerId = source.dealerId;
    try {
        // The own hero's death is tested first, so a hero that dies by its own hit adds no kill. A
        // dealer of 0, as for the zone or a leaver, takes neither branch.
        if (IsMainPlayer(dierId) && killerId > 0) {
            HeroesSpawner* spawner = HeroSpawner();
            IBattleCharacter* killer = spawner ? spawner->FindPlayer(killerId) : nullptr;
            auto* screens = Find<IBattleScreens>();
            if (killer && screens) screens->Spectate(*killer);
        } else if (killerId > 0 && IsMainPlayer(killerId)) {
            ++killCount_;
            OnKillCountChange.Invoke(killCount_);
        }
    } catch (const std::exception& e) {
        // A failure in the screens or a listener is only logged, because the report below must go
        // out for the death to be ranked.
        Util::Loged(e);
    }
    // Stored before sending: on the master the announcement may come back within SendReport and
    // remove the entry, and storing it afterwards would leave it waiting for good.
    ledger_.Report(source, dierId);
    SendReport(source, dierId);
}

void GameManager::SendReport(const DamageSource& source, int dierId) {
    RealtimeClient& c = client();
    // The master numbers the death directly; anyone else sends it a report, and keeps the entry in
    // the ledger until the announcement arrives.
    if (c.isMasterClient()) {
        MasterNumberDeath(source, dierId);
        return;
    }
    const NetDeathReport report = NetDeathReport::Of(source, static_cast<std::int16_t>(dierId));
    c.RaiseEvent(NetEventIDs::GM_MASTER_ON_PLAYER_DEAD, report.Encode(), ToMaster());
}

// Turns a death into an announcement at most once. The living count is not lowered here but when
// the notice comes back to OnPlayerDead, on all clients alike.
void GameManager::MasterNumberDeath(const DamageSource& source, int dierId) {
    const std::optional<std::uint8_t> rank = ledger_.Number(dierId, CharacterIds());
    if (!rank) {
        // A repeated report is normal and passes silently; only an id unknown to this battle is
        // logged.
        if (!ledger_.NumberedHere(dierId) && !ledger_.Announced(dierId))
            Log::Warning("Death of {0}, who is in no battle here, not numbered", dierId);
        return;
    }
    const NetDeathNotice notice = NetDeathNotice::Of(source, static_cast<std::int16_t>(dierId), *rank);
    client().RaiseEvent(NetEventIDs::GM_HAS_PLAYER_DEAD, notice.Encode(), ToAll());
}

void GameManager::OnPlayerDead(const DamageSource& source, int dierId, int rank) {
    // Numbered twice across a master switch, or told again to a member back from away.
    if (!ledger_.Announce(dierId, source, rank)) return;
    const int killerId = source.dealerId;
    try {
        // Listeners run before the dier is removed from the spawner, and an exception from them
        // does not stop the rest.
        OnDeathAnnounced.Invoke(dierId, rank, source);
    } catch (const std::exception& e) {
        Util::Loged(e);
    }
    HeroesSpawner* spawner = HeroSpawner();
    if (spawner && !spawner->HasPlayer(dierId)) {
        // A character this client never had (it came and went while this client was away).
        SetRanking(rank - 1);
        DetectWinner();
        return;
    }
    auto* screens = Find<IBattleScreens>();
    auto* items = Find<IBattleItems>();
    if (IsMainPlayer(dierId)) {
        try {
            IBattleCharacter* killer = killerId > 0 && spawner ? spawner->FindPlayer(killerId) : nullptr;
            if (screens) screens->ShowDefeat(rank, killer);
            OnGameEnd.Invoke();
            // The drop comes before RemovePlayer below, while the dier is still there to be asked.
            if (items && PlayerMgr()) items->DropItemsOf(*PlayerMgr());
        } catch (const std::exception& e) {
            Util::Loged(e);
        }
        // A rank of 2 leaves a count of 1, which is what lets DetectWinner go on.
        SetRanking(rank - 1);
        if (spawner) spawner->RemovePlayer(dierId);
        // This client still names the winner: offline (or when every other member has gone)
        // nobody else would.
        DetectWinner();
        return;
    }
    SetRanking(rank - 1);
    try {
        IBattleCharacter* dier = spawner ? spawner->GetPlayer(dierId) : nullptr;
        if (dier) {
            dier->BattleDead();
            // Only the dier's owner drops its items and tells the others; if every client did, one
            // death would give several drops.
            if (items && client().IsMine(dierId)) items->DropItemsOf(*dier);
            if (killerId > 0 && screens) {
                screens->PushKillBy(spawner->FindPlayer(killerId), spawner->DisplayNameOf(killerId), *dier);
            }
        }
    } catch (const std::exception& e) {
        Util::Loged(e);
    }
    // Stands outside the try so that it runs even when a screen or drop fails. It must precede
    // DetectWinner, which asks the spawner who is left.
    if (spawner) spawner->RemovePlayer(dierId);
    DetectWinner();
}

void GameManager::DetectWinner() {
    HeroesSpawner* spawner = HeroSpawner();
    auto* screens = Find<IBattleScreens>();
    // Before the start only leavers can go; the winner is found in a running battle only.
    if (!ledger_.WinnerDue(isPlaying_) || !spawner) return;
    auto [done, winner] = spawner->HasFinishGame();
    // With no winner to name the battle is not marked finished, so a later call can still end it.
    if (!done || !winner) return;
    // Marked before the victory calls and events, so anything they set off cannot name a winner
    // again.
    ledger_.SetFinished();
    const int winnerId = winner->BattlePlayerId();
    winner->BattleVictory();
    if (IsMainPlayer(winnerId)) {
        const HeroType hero = winner->BattleHero();
        // Captures the hero type and not the character, which may no longer exist when the delay
        // ends.
        Extention::DelayCall(*this, kVictoryScreenDelay, [this, hero] {
            if (auto* s = Find<IBattleScreens>()) s->ShowVictory(hero);
        });
    } else if (screens) {
        screens->SetTouchInput(false);
    }
    OnGameFinished.Invoke();
    // Tells clients whose own count has not yet run down, for example because an announcement is
    // still on its way.
    client().RaiseEvent(NetEventIDs::GM_END_GAME, Value(static_cast<std::int16_t>(winnerId)), ToAll());
    PublishResult(winnerId);
}

// Leaves the winner and all announced deaths in the room's properties, where a member that rejoins
// after the end finds them. Only the master writes them, and only once.
void GameManager::PublishResult(int winnerId) {
    RealtimeClient& c = client();
    if (resultPublished_ || !c.isMasterClient()) return;
    resultPublished_ = true;
    NetBattleEnd result;
    result.winnerId = winnerId;
    result.deaths = ledger_.History();
    c.SetRoomProperties(Properties{{NetBattleEnd::kProperty, result.Encode()}});
}

void GameManager::ApplyResult(const NetBattleEnd& result) {
    resultPublished_ = true;  // it is there already
    // Comes before the deaths, because DetectWinner names nobody while the battle is not running.
    if (!isPlaying_) BeginPlaying(true);
    // Deaths this client already knows are skipped by the ledger, so only those it missed take
    // effect.
    for (const DeathLedger::Death& d : result.deaths) OnPlayerDead(d.source, d.dierId, d.rank);
    // The last repeated death may already have found the winner through DetectWinner.
    if (ledger_.Finished()) return;
    ledger_.SetFinished();
    HeroesSpawner* spawner = HeroSpawner();
    if (IBattleCharacter* winner = spawner ? spawner->GetPlayer(result.winnerId) : nullptr)
        winner->BattleVictory();
    OnGameFinished.Invoke();
}

void GameManager::ReceiveWinner(const Value& content) {
    std::int16_t winnerId = 0;
    if (!FromValue(content, winnerId)) {
        Log::Error("Malformed battle end");
        return;
    }
    ledger_.SetFinished();
    HeroesSpawner* spawner = HeroSpawner();
    if (IBattleCharacter* winner = spawner ? spawner->GetPlayer(winnerId) : nullptr) winner->BattleVictory();
    OnGameFinished.Invoke();
    // When another client named the winner first, the master publishes the result from here.
    PublishResult(winnerId);
}

// --- zone

void GameManager::ActiveMapScale() {
    KestrelConfig& settings = Settings(world());
    if (!settings.ENABLE_MAP_SCALE || currentGameMode_ == GameMode::HERO_TRAINNING) return;
    if (!client().isMasterClient() || zoneAnnounced_) return;
    const float range = settings.RANGE_RANDOM_OUTLINE;
    Random& rng = Util::rng(world());
    // Each axis is drawn on its own, so a range of 20 gives a centre anywhere in a square from -20
    // to 20.
    glm::vec2 centre{rng.Range(-range, range), rng.Range(-range, range)};
    client().RaiseEvent(NetEventIDs::GM_SCALE_MAP, Value(centre), ToAll());
}

// Gives nothing when no zone is due or its time has passed. The value is an estimate from this
// client's own scene start: started at 5 s with a delay of 60 s, it gives 25 at 40 s.
std::optional<float> GameManager::SecondsToZone() {
    if (!connected_ || zoneAnnounced_ || currentGameMode_ == GameMode::HERO_TRAINNING) return std::nullopt;
    const KestrelConfig& settings = Settings(world());
    if (!settings.ENABLE_MAP_SCALE) return std::nullopt;
    const float left = sceneStartTime_ + settings.SECOND_TIME_DELAY_SCALE_MAP - world().time().time;
    if (left <= 0) return std::nullopt;
    return left;
}

void GameManager::ReceiveZone(const Value& content) {
    glm::vec2 centre{0.0f};
    if (!FromValue(content, centre)) {
        Log::Error("Malformed zone announcement");
        return;
    }
    // Set on every client, even one without a zone object, so that a later master does not
    // announce a second zone.
    zoneAnnounced_ = true;
    if (auto* zone = Find<IBattleZone>()) {
        zone->SetZoneVisible(true);
        // The second component of the announced centre is the world's z.
        zone->StartZone({centre.x, 0.0f, centre.y});
    }
}

// --- network

bool GameManager::FromMaster(const EventData& event) const {
    const Room* room = client().currentRoom();
    // Compared with the master this client knows now, so an event of a former master that arrives
    // after the switch is dropped.
    if (room && event.sender == room->masterClientId) return true;
    Log::Warning("Event {0} from actor {1}, who is not the master, ignored", int(event.code), event.sender);
    return false;
}

void GameManager::OnEvent(const EventData& event) {
    switch (event.code) {
        case NetEventIDs::GM_START_GAME:
            if (FromMaster(event)) ReceiveStart(event.content);
            break;
        case NetEventIDs::GM_START_GAME_LATE:
            if (FromMaster(event)) ReceiveLateStart(event.content);
            break;
        case NetEventIDs::GM_END_GAME:
            ReceiveWinner(event.content);
            break;
        case NetEventIDs::GM_SCALE_MAP:
            if (FromMaster(event)) ReceiveZone(event.content);
            break;
        case NetEventIDs::GM_HAS_PLAYER_DEAD: {
            if (!FromMaster(event)) break;
            NetDeathNotice notice;
            if (!NetDeathNotice::Decode(event.content, notice)) {
                Log::Error("Malformed death announcement");
                break;
            }
            OnPlayerDead(notice.Source(), notice.dierId, notice.rank);
            break;
        }
        case NetEventIDs::GM_MASTER_ON_PLAYER_DEAD: {
            // A report that reaches a client no longer master is dropped; the sender still holds
            // it and sends it again when it learns of the switch.
            if (!client().isMasterClient()) break;
            NetDeathReport report;
            if (!NetDeathReport::Decode(event.content, report)) {
                Log::Error("Malformed death report");
                break;
            }
            // Only a character's owner reports its death.
            if (client().OwnerOfView(report.dierId) != event.sender) {
                Log::Warning("Death of {0} reported by actor {1}, who does not own it, ignored",
                             int(report.dierId), event.sender);
                break;
            }
            MasterNumberDeath(report.Source(), report.dierId);
            break;
        }
        case NetEventIDs::SPAWN_BOTS:
            // Remembered on every client that gets the event, so one that becomes master later
            // adds no more bots.
            botsSpawned_ = true;
            break;
        default:
            break;
    }
}

// Numbers as leavers all characters whose owner is not in the room. Calling it repeatedly changes
// nothing, since Number refuses a dier it has already handled.
void GameManager::RankOutOrphans() {
    RealtimeClient& c = client();
    HeroesSpawner* spawner = HeroSpawner();
    const Room* room = c.currentRoom();
    if (!c.isMasterClient() || !spawner || !room || currentGameMode_ == GameMode::HERO_TRAINNING) return;
    for (IBattleCharacter* character : spawner->Players()) {
        const int id = character->BattlePlayerId();
        if (!room->GetPlayer(c.OwnerOfView(id))) MasterNumberDeath(DamageSource::Leaver(), id);
    }
}

void GameManager::OnPlayerReturned(const Player& player) {
    // The master catches it up when its loaded-scene call comes.
    if (client().isMasterClient()) returning_.insert(player.actorNumber);
    // Its calls made while its connection was going were lost: its health comes with its state.
    if (HeroesSpawner* spawner = HeroSpawner()) {
        for (IBattleCharacter* character : spawner->Players())
            if (client().OwnerOfView(character->BattlePlayerId()) == player.actorNumber)
                character->BattleTakeStreamedHealth();
    }
}

void GameManager::OnConnectionInterrupted(const std::string& reason) {
    // isPlaying_ is left alone, so the battle clock runs on until the master's answer replaces it.
    away_ = true;
    Log::Warning("Connection to the battle lost ({0}); rejoining", reason);
}

void GameManager::OnRejoinedRoom() {
    RealtimeClient& c = client();
    away_ = false;
    isMasterClient_ = c.isMasterClient();
    // What this client numbered as a master while its connection was going never reached
    // anyone: the master now numbers those deaths.
    ledger_.ForgetUnannounced();
    // Health calls of the others made while this client was away were lost: every copy
    // takes its owner's health from the owner's next state update.
    if (HeroesSpawner* spawner = HeroSpawner()) {
        for (IBattleCharacter* character : spawner->Players())
            if (!c.IsMine(character->BattlePlayerId())) character->BattleTakeStreamedHealth();
    }
    // A published result holds the winner and every death, so a battle that ended meanwhile needs
    // no reports and no resync.
    if (NetBattleEnd result;
        c.currentRoom() && NetBattleEnd::Find(c.currentRoom()->customProperties, result)) {
        ApplyResult(result);
        return;
    }
    // Reports of its own deaths may have been lost with the connection.
    const std::map<int, DamageSource> pending = ledger_.PendingReports();
    for (const auto& [dier, source] : pending) SendReport(source, dier);
    if (isMasterClient_) return;  // nobody else is here to ask
    // Set before asking, because ReceiveLateStart ignores the answer in a running battle unless it
    // is awaited.
    awaitingResync_ = true;
    if (auto* view = gameObject().GetComponent<NetworkView>())
        view->RPC("LoadedSceneCompleteMasterRPC", ReceiverGroup::MasterClient,
                  static_cast<std::uint8_t>(c.localActorNumber() & 0xFF));
}

void GameManager::OnPlayerLeftRoom(const Player&) {
    // Every member gets this call, but RankOutOrphans acts on the master alone.
    if (currentGameMode_ != GameMode::HERO_TRAINNING) RankOutOrphans();
}

void GameManager::OnMasterClientSwitched(const Player& newMaster) {
    RealtimeClient& c = client();
    // Taken before the flag is overwritten, to tell a client that has just become master from one
    // that already was.
    const bool wasMaster = isMasterClient_;
    isMasterClient_ = c.isMasterClient();
    // Every member hands the old master's bots to the new one in the same way, so the new
    // master drives them on (they are not ranked out) and the others follow its streams.
    if (HeroesSpawner* spawner = HeroSpawner()) spawner->HandOverOrphanBots(newMaster.actorNumber);
    // A copy: numbering a death may answer it (and end its wait) at once.
    const std::map<int, DamageSource> pending = ledger_.PendingReports();
    if (!isMasterClient_) {
        // The old master may have gone before numbering these: the new one gets them.
        for (const auto& [dier, source] : pending) SendReport(source, dier);
        return;
    }
    if (wasMaster) return;
    // These are deaths reported on this client; the other members send theirs to it from their own
    // copy of this method.
    for (const auto& [dier, source] : pending) MasterNumberDeath(source, dier);
    RankOutOrphans();
    // Before the start the new master begins a whole start phase of its own, while bots and zone
    // already announced are left out by their flags.
    if (!isPlaying_ && currentGameMode_ != GameMode::HERO_TRAINNING) ScheduleStartPhase();
}

}  // namespace kestrel
