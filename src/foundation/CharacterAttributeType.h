/*
 * Numbers a character's attribute groups and pairs each number with its text, so a group is
 * written as a name and can be read back from a name or a number. The enum holds the values, the
 * EnumInfo specialisation holds the table that the lookups in EnumNames.h scan, and the macro at
 * the end ties that table to JSON.
 */
#pragma once
// Attribute groups of a character's statistics.
// Values and member names are part of the wire and storage format: never renumber.
#include "foundation/EnumNames.h"

#include <cstdint>

namespace kestrel {

// Values run from 0 to 18 without gaps, each group entry directly before its own members: Skill is
// 1 with 2 to 9, Stat is 10 with 11 to 14, Weapon is 15 with 16 to 18.
enum class CharacterAttributeType : std::int32_t {
    None = 0,
    Skill = 1,
    Skill_Dash = 2,
    Skill_Spray = 3,
    Skill_Smash = 4,
    Skill_SmashLong = 5,
    Skill_CoCo = 6,
    Skill_Bull = 7,
    Skill_Immortal = 8,
    Skill_Healing = 9,
    Stat = 10,
    Stat_Health = 11,
    Stat_Damage = 12,
    Stat_Speed = 13,
    Stat_Range = 14,
    Weapon = 15,
    Weapon_Bomb = 16,
    Weapon_Longgun = 17,
    Weapon_Shortgun = 18
};

template <>
struct EnumInfo<CharacterAttributeType> {
    static constexpr std::string_view typeName = "CharacterAttributeType";
    // The size must equal the number of rows. Too many rows fail to compile; too few leave a
    // trailing row of None with an empty name, which TryParse would then match for empty text.
    static constexpr EnumMembers<CharacterAttributeType, 19> members{{
        {CharacterAttributeType::None, "None"},
        {CharacterAttributeType::Skill, "Skill"},
        {CharacterAttributeType::Skill_Dash, "Skill_Dash"},
        {CharacterAttributeType::Skill_Spray, "Skill_Spray"},
        {CharacterAttributeType::Skill_Smash, "Skill_Smash"},
        {CharacterAttributeType::Skill_SmashLong, "Skill_SmashLong"},
        {CharacterAttributeType::Skill_CoCo, "Skill_CoCo"},
        {CharacterAttributeType::Skill_Bull, "Skill_Bull"},
        {CharacterAttributeType::Skill_Immortal, "Skill_Immortal"},
        {CharacterAttributeType::Skill_Healing, "Skill_Healing"},
        {CharacterAttributeType::Stat, "Stat"},
        {CharacterAttributeType::Stat_Health, "Stat_Health"},
        {CharacterAttributeType::Stat_Damage, "Stat_Damage"},
        {CharacterAttributeType::Stat_Speed, "Stat_Speed"},
        {CharacterAttributeType::Stat_Range, "Stat_Range"},
        {CharacterAttributeType::Weapon, "Weapon"},
        {CharacterAttributeType::Weapon_Bomb, "Weapon_Bomb"},
        {CharacterAttributeType::Weapon_Longgun, "Weapon_Longgun"},
        {CharacterAttributeType::Weapon_Shortgun, "Weapon_Shortgun"}
    }};
};

// Must follow the specialisation and stay in the enum's namespace, where nlohmann finds it by
// argument-dependent lookup. Reading 12 gives Stat_Damage; 19 throws JsonError.
KESTREL_ENUM_JSON(CharacterAttributeType)

}  // namespace kestrel
