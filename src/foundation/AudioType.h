/*
 * Gives each sound effect a fixed one-byte number and pairs it with its text name. The enum holds
 * the numbers, the EnumInfo specialisation lists the value and name pairs, and the closing macro
 * ties the type to JSON.
 */
#pragma once
// Sound effects; the gaps group lobby, box and battle sounds.
// Values and member names are part of the wire and storage format: never renumber.
#include "foundation/EnumNames.h"

#include <cstdint>

namespace kestrel {

// Values must fit one byte, so 255 is the ceiling. New sounds can take free numbers inside a
// group's gap, such as 18 after the box sounds or 113 after the battle sounds, without moving
// existing ones.
enum class AudioType : std::uint8_t {
    click = 0,
    open_box_drop = 10,
    open_box_shake = 11,
    open_box_break = 12,
    open_box_reward_hero = 13,
    open_box_reward_hero_card = 14,
    open_box_reward_coin = 15,
    open_box_reward_gem = 16,
    open_box_sumary = 17,
    bomb_explosion = 101,
    short_gun = 102,
    long_gun = 103,
    pick_up = 104,
    throw_bomb = 105,
    dash = 106,
    bull = 107,
    copo = 108,
    smash_long = 109,
    smash = 110,
    immortal = 111,
    healing = 112
};

template <>
struct EnumInfo<AudioType> {
    static constexpr std::string_view typeName = "AudioType";
    // The count must match the rows: 1 click, 8 box and 12 battle sounds make 21. A new enumerator
    // needs its own row here and a higher count.
    static constexpr EnumMembers<AudioType, 21> members{
        {{AudioType::click, "click"},
         {AudioType::open_box_drop, "open_box_drop"},
         {AudioType::open_box_shake, "open_box_shake"},
         {AudioType::open_box_break, "open_box_break"},
         {AudioType::open_box_reward_hero, "open_box_reward_hero"},
         {AudioType::open_box_reward_hero_card, "open_box_reward_hero_card"},
         {AudioType::open_box_reward_coin, "open_box_reward_coin"},
         {AudioType::open_box_reward_gem, "open_box_reward_gem"},
         {AudioType::open_box_sumary, "open_box_sumary"},
         {AudioType::bomb_explosion, "bomb_explosion"},
         {AudioType::short_gun, "short_gun"},
         {AudioType::long_gun, "long_gun"},
         {AudioType::pick_up, "pick_up"},
         {AudioType::throw_bomb, "throw_bomb"},
         {AudioType::dash, "dash"},
         {AudioType::bull, "bull"},
         {AudioType::copo, "copo"},
         {AudioType::smash_long, "smash_long"},
         {AudioType::smash, "smash"},
         {AudioType::immortal, "immortal"},
         {AudioType::healing, "healing"}}};
};

KESTREL_ENUM_JSON(AudioType)

}  // namespace kestrel
