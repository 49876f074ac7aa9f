/*
 * Raises a hero's health in place and wraps health or speed as a typed attribute, built from the
 * values held at that moment.
 */
#include "data/HeroStatsData.h"

#include "data/CharacterAttributeData.h"
#include "platform/base/NumberFormat.h"

namespace kestrel {

void HeroStatsData::UpdateStats(std::int32_t newLevel) {
    if (level >= newLevel) return;
    // The percentage counts from level 1 but applies to the current health: at 10 percent, 1000
    // becomes 1200 going straight to level 3, but 1320 through level 2.
    std::int32_t percent = increaseByLevel * (newLevel - 1);
    float growth = static_cast<float>(percent) / 100.0f * static_cast<float>(health);
    health += RoundHalfToEven(growth);
    level = newLevel;
}

std::shared_ptr<CharacterAttribute> HeroStatsData::GetCharacterAttribute(CharacterAttributeType type,
                                                                        const IHeroScreenIcons* icons) const {
    if (type == CharacterAttributeType::Stat_Health) {
        return CharacterAttributeData<std::int32_t>::ForStat(type, StatType::Health, icons, health);
    }
    if (type == CharacterAttributeType::Stat_Speed) {
        return CharacterAttributeData<float>::ForStat(type, StatType::Speed, icons, speed);
    }
    return nullptr;
}

}  // namespace kestrel
