#pragma once
// Creates every character of a battle on every client and keeps the registry of the living
// ones. The master decides each character's view id and start point and tells the others;
// every client builds the character from its hero template and initiates it with that id.
//
// Events: 102 (bot list), 155 (every character, to a client that finished loading),
// 156 (an owner confirms its character, to the master), 161 (a newcomer's character, to
// the others). Characters are reached through IBattleCharacter.
#include "battle/IBattleCharacter.h"
#include "battle/PlayerNetworkDataList.h"
#include "foundation/HeroType.h"
#include "foundation/SpawnMode.h"
#include "foundation/TemplateConfigs.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/net/IRealtimeListener.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace kestrel {

class PlayerPostions;
class RealtimeClient;
struct Player;

class HeroesSpawner : public Component, public IRealtimeListener {
public:
    using SpawnMode = kestrel::SpawnMode;

    TemplateConfigs heroesTemplate;  // keyed by 1000 + HeroType
    SpawnMode mode = SpawnMode::FixedLocation;
    Ref<GameObject> spawnLocation;  // base point of FixedLocation; the origin when unset
    glm::vec3 spawnLocationOffset{1.0f, 0.0f, 0.0f};
    float positionY = 0.3f;
    Ref<PlayerPostions> playerPositions;  // found in the scene when unset

    int PlayerCount() const { return static_cast<int>(dicPlayers_.size()); }

    // Master: the character of a room member (the master itself at scene start, every
    // other member when it enters). Throws std::invalid_argument when the member has no hero.
    void SpawnCharacter(const Player& member);
    // Master: answers a client that finished loading with every living character (155)
    // and tells the other players about its character (161).
    void SpawnHeroMasterRPC(int actorNumber);
    // Master: draws `amount` bots in `fromActorId`'s id range, creates them here and sends
    // the list to the others (102).
    void SpawnBotsRPC(int amount, int fromActorId);
    // Tutorial bots on this client at the given points.
    std::vector<IBattleCharacter*> SpawnBotsTutorial(const std::vector<glm::vec3>& points, HeroType heroId,
                                                     int botHealth, bool isDisplayHealth);

    // Registry of living characters by player id. Lookups and removals of an unknown id log.
    IBattleCharacter* GetPlayer(int playerId) const;
    // The same without a complaint when there is none: for one that may have left the map
    // since (a bullet's or a bomb's owner, a killer knocked out before its shot landed).
    IBattleCharacter* FindPlayer(int playerId) const;
    bool HasPlayer(int playerId) const { return dicPlayers_.count(playerId) != 0; }
    void RemovePlayer(int playerId);
    // The name a character shows, also after it left the map (a killer knocked out before its
    // shot landed); empty for an id never seen.
    std::string DisplayNameOf(int playerId) const;
    // True when exactly one character is left; that one is the winner.
    std::pair<bool, IBattleCharacter*> HasFinishGame() const;
    // Living characters in registry order (by player id).
    std::vector<IBattleCharacter*> Players() const;
    bool IsBot(int playerId) const { return bots_.count(playerId) != 0; }
    // Every member, when the master changed (also a member back from away that finds a new
    // master): the living bots not owned by `actorNumber` (the new master) go to it, who
    // drives them from the state their copies reached. Bots always belong to the master, so
    // these are the old master's. Players' characters never change hands. Returns the ids
    // handed over.
    std::vector<int> HandOverOrphanBots(int actorNumber);
    // Every character object created here, in creation order (never shrinks).
    std::size_t createdCount() const { return networkViews_.size(); }

    // The static current instance of the world, as for the conductor.
    static HeroesSpawner* Of(World& world);

    void Awake() override;
    void OnDestroy() override;

    void OnEvent(const EventData& event) override;
    void OnPlayerEnteredRoom(const Player& player) override;

private:
    struct Created {
        Ref<GameObject> object;
        int viewId = 0;
    };

    RealtimeClient& client() const;
    bool IsMaster() const;
    glm::vec3 NextSpawnPoint();

public:
    // Ground clearance a character needs at its start point.
    static constexpr float kSpawnClearance = 0.75f;
    // `point` when no solid scenery (walls, buildings, houses' walls) lies within `clearance`
    // of it; otherwise the nearest free point on rings around it, 1 m apart out to 12 m (the
    // first found of equals), or `point` itself when none is free.
    static glm::vec3 OpenGroundNear(World& world, glm::vec3 point, float clearance = kSpawnClearance);

private:
    // Builds the hero's template at (x, positionY, z); null (logged) when there is none.
    IBattleCharacter* CreateHero(HeroType hero, float x, float z);
    void Register(IBattleCharacter& character);
    bool HandOver(int playerId, int actorNumber);
    void Confirm(const IBattleCharacter& character);
    // A member character from its "HeroType" property, created and initiated with `viewId`.
    IBattleCharacter* CreateMemberCharacter(int actorNumber, int viewId, float x, float z);
    void ReceivePlayerList(const std::string& text);
    void ReceiveNewJoined(const Value& content);
    void ReceiveConfirmation(const EventData& event);
    Routine CreateBots(PlayerNetworkDataList list);

    std::vector<Created> networkViews_;
    std::map<int, Ref<Component>> dicPlayers_;
    std::map<int, std::string> removedNames_;
    std::set<int> bots_;
};

}  // namespace kestrel
