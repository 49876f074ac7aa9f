/*
 * Gives sprite roles fixed 16-bit numbers and a name for each, so they can be looked up in memory
 * and written as JSON. The numbers are grouped: button frames, then health-bar pieces, then one
 * block of a hundred per skill icon family.
 */
#pragma once
// Sprites by role. 1-3 equal the CommonSkillLevel of a weapon button frame; 10-14 are health-bar pieces.
// Values and member names are part of the wire and storage format: never renumber.
#include "foundation/EnumNames.h"

#include <cstdint>

namespace kestrel {

// In the blocks from 100 up, the last digit runs 0 to 3 in the order none, common, silver, gold,
// so gold_LG_skill is 200 + 3 = 203. A new icon family should keep that pattern.
enum class ImageType : std::int16_t {
    none = 0,
    common_ui_button = 1,
    silver_ui_button = 2,
    gold_ui_button = 3,
    ui_health_bg = 10,
    ui_level_bg = 11,
    ui_fill_health = 12,
    ui_fill_health_after = 13,
    ui_line_health = 14,
    none_bomb_skill = 100,
    common_bomb_skill = 101,
    silver_bomb_skill = 102,
    gold_bomb_skill = 103,
    none_LG_skill = 200,
    common_LG_skill = 201,
    silver_LG_skill = 202,
    gold_LG_skill = 203,
    none_SG_skill = 300,
    common_SG_skill = 301,
    silver_SG_skill = 302,
    gold_SG_skill = 303
};

template <>
struct EnumInfo<ImageType> {
    static constexpr std::string_view typeName = "ImageType";
    // The table is a second list beside the enum, and its size is written by hand: a new
    // enumerator needs its own row here and a count above 21.
    static constexpr EnumMembers<ImageType, 21> members{{
        {ImageType::none, "none"},
        {ImageType::common_ui_button, "common_ui_button"},
        {ImageType::silver_ui_button, "silver_ui_button"},
        {ImageType::gold_ui_button, "gold_ui_button"},
        {ImageType::ui_health_bg, "ui_health_bg"},
        {ImageType::ui_level_bg, "ui_level_bg"},
        {ImageType::ui_fill_health, "ui_fill_health"},
        {ImageType::ui_fill_health_after, "ui_fill_health_after"},
        {ImageType::ui_line_health, "ui_line_health"},
        {ImageType::none_bomb_skill, "none_bomb_skill"},
        {ImageType::common_bomb_skill, "common_bomb_skill"},
        {ImageType::silver_bomb_skill, "silver_bomb_skill"},
        {ImageType::gold_bomb_skill, "gold_bomb_skill"},
        {ImageType::none_LG_skill, "none_LG_skill"},
        {ImageType::common_LG_skill, "common_LG_skill"},
        {ImageType::silver_LG_skill, "silver_LG_skill"},
        {ImageType::gold_LG_skill, "gold_LG_skill"},
        {ImageType::none_SG_skill, "none_SG_skill"},
        {ImageType::common_SG_skill, "common_SG_skill"},
        {ImageType::silver_SG_skill, "silver_SG_skill"},
        {ImageType::gold_SG_skill, "gold_SG_skill"}
    }};
};

KESTREL_ENUM_JSON(ImageType)

}  // namespace kestrel
