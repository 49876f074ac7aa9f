#pragma once
// One client's battle world: settings, the battle tables, pools, the bots' brains, the
// headless pilot of the local player, remote calls and the "GameScene" scene, on a World
// that already has its RealtimeSystem (offline or connected to a relay). The same seed and
// client index give the same battle.
#include "flow/BattleContent.h"
#include "flow/BattleOptions.h"
#include "flow/BattleRecorder.h"

#include <memory>

namespace kestrel {

class World;

class BattleSession {
public:
    static constexpr int kPilotHeroLevel = 5;

    BattleSession(World& world, std::shared_ptr<const BattleContent> content, const BattleOptions& options,
                  int clientIndex = 0);
    ~BattleSession();
    BattleSession(const BattleSession&) = delete;
    BattleSession& operator=(const BattleSession&) = delete;

    World& world() { return world_; }
    BattleRecorder& recorder() { return recorder_; }
    const BattleRecorder& recorder() const { return recorder_; }
    HeroType hero() const { return hero_; }
    int clientIndex() const { return index_; }
    // The settings every client world of these options uses.
    static KestrelConfig SettingsFor(const BattleContent& content, const BattleOptions& options);
    // What any world needs to play battles, once per world: the client's value types and
    // remote calls, the hero builders, the battle tables (GameDataMgr) and pools, the bots'
    // brains, the pilot of the local hero (when `pilot`) and the "GameScene" scene.
    static void Install(World& world, const BattleContent& content, bool pilot);
    // Right after "GameScene" loaded: items dropped by the dead keep their weapon's grade.
    static void DressBattleScene(World& world);

    // This client alone, master of a local room; then the battle scene loads.
    bool EnterOffline();
    // Loads the battle scene (the client is in its room).
    void LoadBattle();
    // After every frame: keeps the record up to date.
    void AfterFrame();

    bool HasWinner() const { return recorder_.winner().has_value(); }
    float BattleTime() const;
    bool IsPlaying() const;

private:
    World& world_;
    std::shared_ptr<const BattleContent> content_;
    BattleOptions options_;
    int index_;
    HeroType hero_ = HeroType::Tom;
    BattleRecorder recorder_;
    bool loaded_ = false;
};

}  // namespace kestrel
