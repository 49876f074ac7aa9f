#pragma once
// A hero's base statistics; `health` is raised in place as the hero's level rises.
#include "data/CharacterAttribute.h"
#include "data/IHeroScreenIcons.h"
#include "foundation/HeroType.h"
#include "platform/base/Json.h"

#include <cstdint>
#include <memory>

namespace kestrel {

class HeroStatsData {
public:
    HeroType heroType = HeroType::None;
    std::int32_t health = 0;
    float speed = 0.0f;
    std::int32_t increaseByLevel = 0;  // health growth, percent per level above 1
    std::int32_t level = -1;           // the level `health` reflects; -1 for a record never raised

    // Raises `health` from its current value to `level` (nothing when already there or above).
    // Growth compounds: a record raised to 2 and then to 3 ends above one raised to 3 at once.
    void UpdateStats(std::int32_t level);
    std::shared_ptr<HeroStatsData> Clone() const { return std::make_shared<HeroStatsData>(*this); }

    // Stat_Health: an int32 attribute with the health; Stat_Speed: a float one with the speed;
    // null for other kinds.
    std::shared_ptr<CharacterAttribute> GetCharacterAttribute(CharacterAttributeType type,
                                                              const IHeroScreenIcons* icons) const;
    CharacterAttributes GetCharacterAttributes(CharacterAttributeType) const { return {}; }
};

KESTREL_RECORD(HeroStatsData, heroType, health, speed, increaseByLevel, level)

}  // namespace kestrel
