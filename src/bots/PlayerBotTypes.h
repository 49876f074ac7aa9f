/*
 * Fixes the numeric values of the words the bot controller and its behaviours exchange: commands
 * go out to the behaviours and events come back.
 */
#pragma once
// The bot brain's vocabulary: states, commands, events and behaviour variants.
#include <cstdint>

namespace kestrel {

enum class PlayerBotState : std::int32_t { STATE_NONE = 0, STATE_COLLECT = 1, STATE_ATTACK = 2, STATE_SAFE = 3 };

// FIND_ITEM is the default CommandType of PlayerBotCommand, so a command whose type is never set
// reads as a search for an item.
enum class PlayerBotCommandType : std::int32_t {
    FIND_ITEM = 0,
    COLLECT_ITEM = 1,
    GIVE_UP_ITEM = 2,
    FIND_PLAYER = 3,
    CHASE_PLAYER = 4,
    GIVE_UP_PLAYER = 5,
    FIND_SAFE_AREA = 6
};

enum class PlayerBotEventType : std::int32_t {
    FOUND_ITEM = 0,
    START_COLLECT_ITEM = 1,
    STOP_COLLECT_ITEM = 2,
    FOUND_BOT = 3,
    FOUND_PLAYER = 4,
    LOST_PLAYER = 5
};

// The kind a behaviour reports as its own; SkillAI, for one, sets Skill in its constructor.
enum class AIType : std::int32_t { None = 0, Movement = 1, Collect = 2, Attack = 3, Skill = 4 };

enum class PlayerBotAttackType : std::int32_t { Normal = 0, Chase = 1 };
enum class PlayerBotCollectType : std::int32_t { Normal = 0, Abort = 1 };
enum class PlayerBotMovementType : std::int32_t { Normal = 0, Hide = 1 };
enum class PlayerBotFindItemType : std::int32_t { Normal = 0 };
enum class PlayerBotFindPlayerType : std::int32_t { Normal = 0, Nearest = 1, Lowest = 2 };

}  // namespace kestrel
