#pragma once
// What the player's controls ask of the local hero: walk, aim, lock its turning, use a skill
// or an item. The controls hand every command here. Applied at once, unless the world has a
// sink (an offline battle being recorded), which takes the command instead: the sink applies
// it at a fixed point of a later frame and notes it, so the same commands at the same frames
// play the battle again.
#include "foundation/CommonSkillLevel.h"
#include "foundation/CommonSkillType.h"
#include "foundation/ItemType.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>

namespace kestrel {

class PlayerManager;
class World;

struct HeroCommand {
    enum Kind : std::uint8_t { kMove = 0, kAim = 1, kLockRotation = 2, kSkill = 3, kItem = 4 };
    static constexpr std::uint8_t kLastKind = kItem;
    Kind kind = kMove;
    glm::vec2 direction{0.0f};  // kMove, kAim, kSkill
    std::uint8_t a = 0;         // kSkill: CommonSkillType; kItem: ItemType; kLockRotation: 0/1
    std::uint8_t b = 0;         // kSkill: CommonSkillLevel

    bool operator==(const HeroCommand&) const = default;
};

class HeroCommands {
public:
    using Sink = std::function<void(PlayerManager&, const HeroCommand&)>;

    // From the controls: to the world's sink when it has one, else applied now.
    static void Issue(PlayerManager& hero, const HeroCommand& command);
    static void Apply(PlayerManager& hero, const HeroCommand& command);
    // An empty sink applies commands at once again.
    static void SetSink(World& world, Sink sink);
};

}  // namespace kestrel
