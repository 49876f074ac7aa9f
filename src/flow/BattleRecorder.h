#pragma once
// What one client saw of a battle: every character (hero, level, bot, name), each death as
// the master numbered it (killer, rank, cause and weapon, as the dier's owner reported them)
// and the winner; and, for the characters this client controls, what they fired, the damage
// they dealt by source, and a trace of where they stood, from which standing still for long
// while not hidden (stuck) is found. Listens on the client's events; Poll() after every frame
// picks up new characters and samples the trace.
#include "battle/DamageSource.h"
#include "foundation/CommonSkillType.h"
#include "foundation/HeroType.h"
#include "platform/net/IRealtimeListener.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrel {

class World;

class BattleRecorder : public IRealtimeListener {
public:
    using Cause = DeathCause;
    static const char* CauseName(Cause cause) { return DeathCauseName(cause); }

    // A character standing still this long (within kStillRadius of one spot), alive, in a
    // running battle and not hidden (in a bush or house, or disguised), is stuck.
    static constexpr float kStuckSeconds = 10.0f;
    static constexpr float kStillRadius = 0.5f;
    static constexpr float kTraceSeconds = 1.0f;  // one trace sample per this much battle time

    // Per source of a hit or a shot: the three weapons and the hero's own skill
    // (CommonSkillType order: default_skill is the skill).
    using BySource = std::array<std::int64_t, 4>;
    static std::size_t SourceIndex(CommonSkillType type) { return static_cast<std::size_t>(type) & 3u; }
    static const char* SourceName(std::size_t index);

    struct Still {
        float at = 0;       // battle time it began
        float seconds = 0;  // how long it lasted
        float x = 0, z = 0;
    };
    struct Sample {
        float time = 0;
        float x = 0, z = 0;
        bool hidden = false;
    };
    struct Character {
        int playerId = 0;
        HeroType hero = HeroType::None;
        int level = 0;
        bool bot = false;
        std::string name;
        int rank = 0;  // 0 while alive
        int kills = 0;
        int killerId = 0;
        Cause cause = Cause::none;
        CommonSkillType weapon = CommonSkillType::default_skill;  // with cause weapon
        BySource uses{};    // shots and skills fired (characters this client controls)
        BySource damage{};  // health taken off others (hits applied on this client)
        std::vector<Still> stuck;
        std::vector<Sample> trace;
    };

    explicit BattleRecorder(World& world) : world_(world) {}

    void Poll();
    void OnEvent(const EventData& event) override;
    // Back in the room after the battle ended: the ranks and winner it missed, from the result.
    void OnRejoinedRoom() override;

    const std::map<int, Character>& characters() const { return characters_; }
    std::optional<int> winner() const { return winner_; }
    // Battle time when the winner became known (0 before).
    float endTime() const { return endTime_; }

private:
    struct Watch {
        bool brain = false;   // its shots are counted
        bool damage = false;  // its hits are counted
        bool still = false;   // standing still since stillSince at (x, z)
        float stillSince = 0;
        float x = 0, z = 0;
        float nextSample = 0;
    };
    void Track(int playerId, Watch& watch);
    void SampleTrace(int playerId, Watch& watch, float now);
    void CloseStill(int playerId, Watch& watch, float now);
    void SetWinner(int playerId);
    World& world_;
    std::map<int, Character> characters_;
    std::map<int, Watch> watches_;
    std::optional<int> winner_;
    float endTime_ = 0;
};

}  // namespace kestrel
