#pragma once
// Conducts one battle in the battle scene, on every client. The room's master opens the
// room, spawns the characters and the bots, starts the battle, closes the room, announces
// the zone and numbers the deaths; every client counts the living from the master's
// announcements and finds the winner itself.
//
// Events: 100 start, 101 winner, 105 late start, 106 numbered death, 107 zone centre,
// 108 death report (to the master); remote call "LoadedSceneCompleteMasterRPC" on the
// conductor's scene view (kSceneViewId).
//
// Leavers and master switches: a player's character whose owner has left the room is
// ranked out as a death with killer 0, numbered and announced by the current master. When
// the master leaves, every member hands the old master's bots to the new one (their views
// change owner, HeroesSpawner::HandOverOrphanBots), so they fight on, driven by the new
// master from the state their copies had; the new master takes over the numbering, ranks
// out only the old master's own hero, keeps the death reports that were waiting for the
// old one, and runs the start phase again from its own clock when the battle had not
// started yet.
//
// Rejoining: a member whose connection goes keeps its place for the relay's rejoin window
// (its hero stands where it was, owned by nobody who can act for it); it is ranked out as a
// leaver only when the window passes. A master that goes away hands over as one that left
// (its bots go to the new master), and comes back as an ordinary member, handing its bots on
// too. The member that is back asks the master for what it missed with the loaded-scene
// call: the master answers a returning member with every character (155), every death
// numbered so far (106, again), and the rank count and clock (105); its own deaths' reports
// go out again. When the battle has ended the master keeps the result in the room property
// "BattleEnd" (NetBattleEnd), from which a member back after the end takes every rank and
// the winner.
//
// The count of the living and the numbered deaths are kept by a DeathLedger; the payloads
// travel as NetLateStart, NetDeathNotice and NetDeathReport. When loading is complete,
// OnLoadingCompleted lets the arena build its path grid.
#include "battle/DeathLedger.h"
#include "battle/IBattleCharacter.h"
#include "battle/NetBattleEnd.h"
#include "foundation/GameMode.h"
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/net/IRealtimeListener.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrel {

class HeroesSpawner;
class RealtimeClient;
struct Room;

class GameManager : public Component, public IRealtimeListener {
public:
    // Scene view ids lie below 1000 and belong to no actor.
    static constexpr int kSceneViewId = 1;
    static constexpr float kTouchInputDelay = 0.5f;
    static constexpr float kVictoryScreenDelay = 2.0f;

    // The world's conductor: the one created last, else the first in the scene, else null.
    static GameManager* Of(World& world);

    Event<bool> OnGameStart;  // cleared right after it is raised
    Event<> OnGameFinished;
    Event<> OnGameEnd;
    Event<int> OnRankChange;
    Event<int> OnKillCountChange;
    // Every numbered death once, as announced: dier, rank, what killed it (killer in dealerId).
    Event<int, int, DamageSource> OnDeathAnnounced;
    Event<> OnLoadingCompleted;  // after the loading screen is hidden, before a training starts

    // What the room-information line shows.
    struct RoomInfo {
        std::string name;
        int players = 0;
        int maxPlayers = 0;
    };

    float ESTIMATE_TIME_SPAWN_BOT = 7.0f;
    std::optional<RoomInfo> roomInfo;  // refreshed until the battle starts

    float TimePlay() const { return timePlay_; }
    int Ranking() const { return ledger_.Ranking(); }
    void SetRanking(int value);
    int KillCount() const { return killCount_; }
    bool IsMasterClient() const { return isMasterClient_; }
    bool IsPlaying() const { return isPlaying_; }
    GameMode CurrentGameMode() const { return currentGameMode_; }
    // World time of this conductor's scene start (the master's schedule counts from it).
    float SceneStartTime() const { return sceneStartTime_; }
    // Seconds until the shrinking zone is due to be announced, or none when no zone is coming or
    // it is already announced. The master announces it a set delay after its own scene start;
    // another client counts from its own, which came no earlier, so the zone may come sooner.
    std::optional<float> SecondsToZone();
    const DeathLedger& Ledger() const { return ledger_; }
    HeroesSpawner* HeroSpawner() const;
    IBattleCharacter* PlayerMgr() const;

    // The local player's character, handed over when it finished its own initiation.
    void Initiate(IBattleCharacter& character);
    // Called by a character's owner right after it died there, with what killed it.
    void OnDeadHandle(const DamageSource& source, int dierId);
    bool IsMainPlayer(int playerId) const;
    IBattleCharacter* GetPlayer(int playerId) const;
    // The loading screen finished: hide it (and, in hero training, start).
    void OnLoadingComplete();

    // Master operations (also scheduled by the conductor itself).
    void StartGame();
    void CloseTheRoom();
    void ActiveMapScale();
    void LoadedSceneCompleteMasterRPC(std::uint8_t actorNumber);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnEvent(const EventData& event) override;
    void OnPlayerLeftRoom(const Player& player) override;
    void OnMasterClientSwitched(const Player& newMaster) override;
    void OnPlayerReturned(const Player& player) override;
    void OnConnectionInterrupted(const std::string& reason) override;
    void OnRejoinedRoom() override;
    // This client lost its connection and is not back yet.
    bool IsAway() const { return away_; }

private:
    RealtimeClient& client() const;
    bool FromMaster(const EventData& event) const;
    void ScheduleStartPhase();
    Routine BotRoutine(float wait);
    void MasterNumberDeath(const DamageSource& source, int dierId);
    // With one character left in a running battle: its victory and event 101.
    void DetectWinner();
    void SendReport(const DamageSource& source, int dierId);
    void ReceiveStart(const Value& content);
    void ReceiveLateStart(const Value& content);
    void OnPlayerDead(const DamageSource& source, int dierId, int rank);
    void ReceiveWinner(const Value& content);
    void ReceiveZone(const Value& content);
    void BeginPlaying(bool isLate);
    void RankOutOrphans();
    // Master: the result as a room property, once, when the winner is known.
    void PublishResult(int winnerId);
    // Takes a finished battle's result that this client missed.
    void ApplyResult(const NetBattleEnd& result);
    // The battle player ids of every character this client's battle has (the dead leave it
    // when their death is announced).
    std::vector<int> CharacterIds() const;
    template <class T>
    T* Find() const;

    bool connected_ = false;
    bool isMasterClient_ = false;
    bool isPlaying_ = false;
    bool isUpdateRoomInfo_ = true;
    bool started_ = false;  // master: StartGame ran here
    bool zoneAnnounced_ = false;
    bool botsSpawned_ = false;
    bool away_ = false;            // the connection went; rejoining
    bool awaitingResync_ = false;  // back in the room, the master's catch-up not here yet
    bool resultPublished_ = false;
    std::set<int> returning_;  // master: members back from away, to be caught up
    GameMode currentGameMode_ = GameMode::NONE;
    std::uint8_t killCount_ = 0;
    float timePlay_ = 0;
    float sceneStartTime_ = 0;
    Ref<Component> playerManager_;
    Ref<Component> heroSpawner_;
    DeathLedger ledger_;
};

}  // namespace kestrel
