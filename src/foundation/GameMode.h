#pragma once
// The current mode, kept in KestrelConfig::GAME_MODE.
// Values and member names are part of the wire and storage format: never renumber.
#include "foundation/EnumNames.h"

#include <cstdint>

namespace kestrel {

enum class GameMode : std::int32_t {
    NONE = 0,
    HERO_TRAINNING = 1,
    BATTLE_TUTORIAL = 2,
    BATTLE_ONLINE = 3,
    BATTLE_OFFLINE = 4
};

template <>
struct EnumInfo<GameMode> {
    static constexpr std::string_view typeName = "GameMode";
    static constexpr EnumMembers<GameMode, 5> members{{
        {GameMode::NONE, "NONE"},
        {GameMode::HERO_TRAINNING, "HERO_TRAINNING"},
        {GameMode::BATTLE_TUTORIAL, "BATTLE_TUTORIAL"},
        {GameMode::BATTLE_ONLINE, "BATTLE_ONLINE"},
        {GameMode::BATTLE_OFFLINE, "BATTLE_OFFLINE"}
    }};
};

KESTREL_ENUM_JSON(GameMode)

}  // namespace kestrel
