#pragma once
// The settings asset (each world enables its own): battle tuning, matchmaking and developer switches, bot
// rosters and names, plus three run-time slots (GAME_MODE, userData, BATTLE_END_DATA).
//
// Of(world): several clients may run in one process, each in its own World, and each
// needs its own run-time slots. Enable(world) makes this object that world's settings;
// Of(world) answers them, or null when the world has none (there is no process-wide
// fallback). The enabling code owns the object and keeps it alive while it is enabled;
// EnableCopy() lets a world own its own copy instead.
#include "foundation/BotByLeague.h"
#include "foundation/GameMode.h"
#include "foundation/HeroType.h"
#include "foundation/ServerSettings.h"
#include "foundation/SpawnMode.h"
#include "platform/base/Json.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <queue>
#include <string>
#include <vector>

namespace kestrel {

class Random;
class World;
// Account records of the game-server client; complete where they are used.
struct GSBattleEnd;
struct GSUserData;

class KestrelConfig {
public:
    static constexpr const char* kFile = "settings.json";

    std::string VERSION;  // asset
    std::string GAME_SERVER_VERSION = "v1.0";
    bool UPDATE_GS_BOX = false;
    bool IS_USE_ON_GUI = true;
    bool PASS_FIND_MATCH = false;
    bool IS_MUTE = true;
    bool IS_MUTE_SOUND = false;
    bool IS_MUTE_MUSIC = false;
    float AUDIO_MIN_DISTANCE = 0.5f;
    float AUDIO_MAX_DISTANCE = 50.0f;
    std::int32_t SQL_MATCHING_ID = 1;
    GameMode GAME_MODE = GameMode::NONE;  // asset
    bool BATTLE_WITH_OFFLINE = false;
    float SECOND_TIME_START_PHASE = 30.0f;
    float SECOND_TIME_DELAY_SCALE_MAP = 10.0f;
    float DURATION_SCALE_MAP = 300.0f;
    std::int32_t HEALTH_ITEM_DEFAULT = 0;  // asset
    bool BATTLE_WITH_DEV_MODE = false;
    std::int32_t BOTS_BATTLE = 0;  // asset
    std::int32_t BOTS_BATTLE_TUTORIAL = 15;
    std::int16_t DAMAGE_OUTLINE_MAP = 100;
    float MIN_SIZE_OUTLINE = 1.0f;
    float RANGE_RANDOM_OUTLINE = 10.0f;
    bool GET_CONFIG_ON_LOAD = false;
    bool ENABLE_MAP_SCALE = true;
    bool CONTROL_START_GAME = false;
    bool UNLOCK_ALL_HEROES = false;
    bool UNLOCK_ALL_HEROES_OF_BOT = false;
    std::uint8_t HERO_TESTING_ID = 0;
    SpawnMode heroSpawnMode = SpawnMode::FixedLocation;
    bool PASS_TUTORIAL = false;
    std::vector<BotByLeague> botsArray;
    std::vector<std::string> botNameArray;

    std::shared_ptr<ServerSettings> serverSettings;
    std::shared_ptr<GSBattleEnd> BATTLE_END_DATA;  // run time: last battle result, consumed once
    std::shared_ptr<GSUserData> userData;          // run time: signed-in account

    // The settings enabled in `world`; null before any Enable there.
    static KestrelConfig* Of(World& world);
    // The settings enabled in `world`; a world without any gets its own default settings,
    // enabled there with an error in the log (never settings shared with another world).
    static KestrelConfig& OrDefaults(World& world);

    // The asset's enable hook: becomes the settings of `world`, logs "Enable Kestrel Config!",
    // finds the realtime settings when unset and sets their start-offline flag to BATTLE_WITH_OFFLINE.
    void Enable(World& world);
    // Gives `world` its own copy of `asset`, enabled there.
    static KestrelConfig& EnableCopy(World& world, const KestrelConfig& asset);
    // Stops being the settings of `world` (nothing when another object is).
    void Disable(World& world);

    // Bot count of a normal battle: BOTS_BATTLE up to 20, else 1..7 fewer drawn from `rng`.
    int GetBotBattle(Random& rng) const;
    // Heroes bots may play in `leagueId`.
    std::vector<HeroType> GetArrayBot(int leagueId) const;
    // `length` bot names in a random order (shuffles botNameArray in place with `rng`). With
    // fewer names than bots the shuffled names are used again with a number: "Pico 2".
    std::queue<std::string> GetBotNames(Random& rng, int length);

    // Loads `settings.json` from `dir` and validates it; throws ContentError.
    static KestrelConfig Load(const std::filesystem::path& dir);
    static KestrelConfig FromDocument(const nlohmann::json& document, const std::string& file = kFile);
    // Semantic checks of the authored values; throws ContentError naming the field.
    void Validate(const std::string& file = kFile) const;
};

KESTREL_RECORD(KestrelConfig, VERSION, GAME_SERVER_VERSION, UPDATE_GS_BOX, IS_USE_ON_GUI, PASS_FIND_MATCH, IS_MUTE,
               IS_MUTE_SOUND, IS_MUTE_MUSIC, AUDIO_MIN_DISTANCE, AUDIO_MAX_DISTANCE, SQL_MATCHING_ID, GAME_MODE,
               BATTLE_WITH_OFFLINE, SECOND_TIME_START_PHASE, SECOND_TIME_DELAY_SCALE_MAP, DURATION_SCALE_MAP,
               HEALTH_ITEM_DEFAULT, BATTLE_WITH_DEV_MODE, BOTS_BATTLE, BOTS_BATTLE_TUTORIAL, DAMAGE_OUTLINE_MAP,
               MIN_SIZE_OUTLINE, RANGE_RANDOM_OUTLINE, GET_CONFIG_ON_LOAD, ENABLE_MAP_SCALE, CONTROL_START_GAME,
               UNLOCK_ALL_HEROES, UNLOCK_ALL_HEROES_OF_BOT, HERO_TESTING_ID, heroSpawnMode, PASS_TUTORIAL, botsArray,
               botNameArray)

}  // namespace kestrel
