#pragma once
// What one client saw of a battle: every character (hero, level, bot, name), each death as
// the master numbered it (killer, rank, cause) and the winner. Listens on the client's
// events; Poll() after every frame picks up new characters and the shots they fire.
#include "foundation/HeroType.h"
#include "platform/net/IRealtimeListener.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrel {

class World;

class BattleRecorder : public IRealtimeListener {
public:
    enum class Cause { None, Weapon, Skill, Zone, Leaver };
    static const char* CauseName(Cause cause);

    struct Character {
        int playerId = 0;
        HeroType hero = HeroType::None;
        int level = 0;
        bool bot = false;
        std::string name;
        int rank = 0;  // 0 while alive
        int kills = 0;
        int killerId = 0;
        Cause cause = Cause::None;
    };
    struct Shot {
        float time = 0;
        bool skill = false;
    };

    explicit BattleRecorder(World& world) : world_(world) {}

    void Poll();
    void OnEvent(const EventData& event) override;

    const std::map<int, Character>& characters() const { return characters_; }
    std::optional<int> winner() const { return winner_; }
    // Battle time when the winner became known (0 before).
    float endTime() const { return endTime_; }
    // The last shot a character controlled by this client fired at or before `time`.
    std::optional<Shot> LastShot(int playerId, float time) const;
    // Filled by the runner for killers controlled by other clients in this process.
    std::function<std::optional<Shot>(int playerId, float time)> shotElsewhere;

private:
    void Track(int playerId);
    void SetWinner(int playerId);
    World& world_;
    std::map<int, Character> characters_;
    std::map<int, std::vector<Shot>> shots_;
    std::set<int> tracked_;
    std::optional<int> winner_;
    float endTime_ = 0;
};

}  // namespace kestrel
