/*
 * Defines the stat keys and the name table that pairs each key with its text. The numbers do not
 * line up with StatDetailType, where Skill is 0 and Bomb is 5 but here they are 12 and 6, so
 * convert between the two by name or by an explicit mapping, not by a cast.
 */
#pragma once
// Keys of stat dictionaries.
// Values and member names are part of the wire and storage format: never renumber.
#include "foundation/EnumNames.h"

#include <cstdint>

namespace kestrel {

enum class StatType : std::int32_t {
    None = 0,
    Health = 1,
    Damage = 2,
    Speed = 3,
    Range = 4,
    Weapon = 5,
    Bomb = 6,
    Longgun = 7,
    Shortgun = 8,
    Cooldown = 9,
    Radius = 10,
    Spread_Angle = 11,
    Skill = 12,
    // Skill_Tom to Skill_Chihiron run in the same hero order as Tom to Chihiron in TemplateType:
    // Skill_Tom is 12 + 1 and Skill_Chihiron is 12 + 8.
    Skill_Tom = 13,
    Skill_Jenny = 14,
    Skill_Guzo = 15,
    Skill_Jubas = 16,
    Skill_Copo = 17,
    Skill_Chaipa = 18,
    Skill_Poker = 19,
    Skill_Chihiron = 20
};

template <>
struct EnumInfo<StatType> {
    static constexpr std::string_view typeName = "StatType";
    // 21 counts None too (0 to 20); a new key needs its own row and a higher count.
    static constexpr EnumMembers<StatType, 21> members{{
        {StatType::None, "None"},
        {StatType::Health, "Health"},
        {StatType::Damage, "Damage"},
        {StatType::Speed, "Speed"},
        {StatType::Range, "Range"},
        {StatType::Weapon, "Weapon"},
        {StatType::Bomb, "Bomb"},
        {StatType::Longgun, "Longgun"},
        {StatType::Shortgun, "Shortgun"},
        {StatType::Cooldown, "Cooldown"},
        {StatType::Radius, "Radius"},
        {StatType::Spread_Angle, "Spread_Angle"},
        {StatType::Skill, "Skill"},
        {StatType::Skill_Tom, "Skill_Tom"},
        {StatType::Skill_Jenny, "Skill_Jenny"},
        {StatType::Skill_Guzo, "Skill_Guzo"},
        {StatType::Skill_Jubas, "Skill_Jubas"},
        {StatType::Skill_Copo, "Skill_Copo"},
        {StatType::Skill_Chaipa, "Skill_Chaipa"},
        {StatType::Skill_Poker, "Skill_Poker"},
        {StatType::Skill_Chihiron, "Skill_Chihiron"}
    }};
};

KESTREL_ENUM_JSON(StatType)

}  // namespace kestrel
