/*
 * Defines the numeric keys that tie content rows to object templates, and the table of their
 * texts. A TemplateParam row carries one of these keys with a builder name, and
 * TemplateConfigs::Initiate turns such rows into a map from key to template. The values fall into
 * separate number bands with gaps between them, so a band can grow without moving its neighbours.
 */
#pragma once
// Keys of the object-template tables and the object pools. Hero battle templates are 1000 + HeroType,
// lobby/result models 2000 + HeroType (see HeroTemplates.h). Values and member names are part of the wire and
// storage format: never renumber.
#include "foundation/EnumNames.h"

#include <cstdint>

namespace kestrel {

enum class TemplateType : std::int32_t {
    // The default key of a TemplateParam. TemplateConfigs::Initiate gives it no special treatment,
    // so a row left at none is entered in the map like any other.
    none = 0,
    item_on_map = 1,
    player_dead = 2,
    fx_healing = 3,
    fx_mischief_appear = 4,
    fx_mischief_disappear = 5,
    ball_of_bomb = 100,
    bullet_of_shortgun = 101,
    bullet_of_longgun = 102,
    affect_bomb_item = 201,
    affect_spray_item = 202,
    affect_stunned = 203,
    affect_smash_long_item = 204,
    affect_co_co_item = 205,
    affect_bull_item = 206,
    affect_smash_item = 207,
    affect_immortal = 208,
    affect_healing = 209,
    // Offset plus hero number: Tom is 1000 + 1 and Chihiron is 1000 + 8. A new hero needs the same
    // last digits here and in the 2000 band, or arithmetic on the hero type lands on the wrong
    // template.
    Tom = 1001,
    Jenny = 1002,
    Guzo = 1003,
    Jubas = 1004,
    Copo = 1005,
    Chaipa = 1006,
    Poker = 1007,
    Chihiron = 1008,
    // The same hero order shifted by 1000, so UI_Guzo (2003) belongs to Guzo (1003).
    UI_Tom = 2001,
    UI_Jenny = 2002,
    UI_Guzo = 2003,
    UI_Jubas = 2004,
    UI_Copo = 2005,
    UI_Chaipa = 2006,
    UI_Poker = 2007,
    UI_Chihiron = 2008,
    Mischief = 3000,
    Mischief_Tree = 3001,
    Mischief_CardboardBox = 3002
};

template <>
struct EnumInfo<TemplateType> {
    static constexpr std::string_view typeName = "TemplateType";
    // The count covers every enumerator above: 18 from none to affect_healing, 8 heroes, 8 UI
    // models and 3 Mischief entries make 37. Texts repeat the enumerator's spelling and case
    // exactly, since content such as "ball_of_bomb" is written that way.
    static constexpr EnumMembers<TemplateType, 37> members{
        {{TemplateType::none, "none"},
         {TemplateType::item_on_map, "item_on_map"},
         {TemplateType::player_dead, "player_dead"},
         {TemplateType::fx_healing, "fx_healing"},
         {TemplateType::fx_mischief_appear, "fx_mischief_appear"},
         {TemplateType::fx_mischief_disappear, "fx_mischief_disappear"},
         {TemplateType::ball_of_bomb, "ball_of_bomb"},
         {TemplateType::bullet_of_shortgun, "bullet_of_shortgun"},
         {TemplateType::bullet_of_longgun, "bullet_of_longgun"},
         {TemplateType::affect_bomb_item, "affect_bomb_item"},
         {TemplateType::affect_spray_item, "affect_spray_item"},
         {TemplateType::affect_stunned, "affect_stunned"},
         {TemplateType::affect_smash_long_item, "affect_smash_long_item"},
         {TemplateType::affect_co_co_item, "affect_co_co_item"},
         {TemplateType::affect_bull_item, "affect_bull_item"},
         {TemplateType::affect_smash_item, "affect_smash_item"},
         {TemplateType::affect_immortal, "affect_immortal"},
         {TemplateType::affect_healing, "affect_healing"},
         {TemplateType::Tom, "Tom"},
         {TemplateType::Jenny, "Jenny"},
         {TemplateType::Guzo, "Guzo"},
         {TemplateType::Jubas, "Jubas"},
         {TemplateType::Copo, "Copo"},
         {TemplateType::Chaipa, "Chaipa"},
         {TemplateType::Poker, "Poker"},
         {TemplateType::Chihiron, "Chihiron"},
         {TemplateType::UI_Tom, "UI_Tom"},
         {TemplateType::UI_Jenny, "UI_Jenny"},
         {TemplateType::UI_Guzo, "UI_Guzo"},
         {TemplateType::UI_Jubas, "UI_Jubas"},
         {TemplateType::UI_Copo, "UI_Copo"},
         {TemplateType::UI_Chaipa, "UI_Chaipa"},
         {TemplateType::UI_Poker, "UI_Poker"},
         {TemplateType::UI_Chihiron, "UI_Chihiron"},
         {TemplateType::Mischief, "Mischief"},
         {TemplateType::Mischief_Tree, "Mischief_Tree"},
         {TemplateType::Mischief_CardboardBox, "Mischief_CardboardBox"}}};
};

// Stays below the specialization, because C++ requires an explicit specialization to be declared
// before anything instantiates it.
KESTREL_ENUM_JSON(TemplateType)

}  // namespace kestrel
