/*
 * Decides which settings object a world uses and turns a JSON document into a checked one. The
 * link lives in WorldGlobals: a plain config pointer that Of reads, and ownedConfig, which keeps
 * the copy made by EnableCopy alive. Load goes through FromDocument to Validate, so a broken rule
 * throws before a config is returned. The bot methods turn the loaded values into a count, heroes
 * and names for a battle.
 */
#include "foundation/KestrelConfig.h"

#include "foundation/ContentFiles.h"
#include "foundation/Util.h"
#include "foundation/WorldGlobals.h"
#include "platform/base/Log.h"

#include <set>

namespace kestrel {

KestrelConfig* KestrelConfig::Of(World& world) {
    return WorldGlobals::Of(world).config;
}

KestrelConfig& KestrelConfig::OrDefaults(World& world) {
    if (KestrelConfig* config = Of(world)) return *config;
    Log::Error("No settings enabled in this world: default settings are used");
    KestrelConfig& defaults = world.AddService<KestrelConfig>();
    // Filling the slot makes later calls return this same object, so the error is not logged on
    // each one.
    WorldGlobals::Of(world).config = &defaults;
    return defaults;
}

void KestrelConfig::Enable(World& world) {
    WorldGlobals::Of(world).config = this;
    Log::Info("Enable Kestrel Config!");
    // Settings already set are kept, and only their offline flag is overwritten below.
    // LoadFromResources falls back to a fresh object, so the next line has something to write to.
    if (!serverSettings) serverSettings = ServerSettings::LoadFromResources();
    serverSettings->startInOfflineMode = BATTLE_WITH_OFFLINE;
}

KestrelConfig& KestrelConfig::EnableCopy(World& world, const KestrelConfig& asset) {
    WorldGlobals& globals = WorldGlobals::Of(world);
    // Replacing ownedConfig destroys the world's earlier copy, so references from a previous
    // EnableCopy end here. The new copy is built first.
    globals.ownedConfig = std::make_unique<KestrelConfig>(asset);
    // Run-time slots and the realtime settings belong to each client on its own.
    globals.ownedConfig->serverSettings.reset();
    globals.ownedConfig->BATTLE_END_DATA.reset();
    globals.ownedConfig->userData.reset();
    // Must follow the resets: with serverSettings empty, Enable looks it up again instead of
    // writing the offline flag into the object shared with the asset.
    globals.ownedConfig->Enable(world);
    return *globals.ownedConfig;
}

void KestrelConfig::Disable(World& world) {
    WorldGlobals& globals = WorldGlobals::Of(world);
    // Disabling an object that has already been replaced must not clear its successor. An owned
    // copy is only unlinked here, not freed.
    if (globals.config == this) globals.config = nullptr;
}

int KestrelConfig::GetBotBattle(Random& rng) const {
    // Small counts are returned unchanged and draw nothing from rng.
    if (BOTS_BATTLE <= 20) return BOTS_BATTLE;
    int a = Util::RandInt(rng, 0, 5);
    int b = Util::RandInt(rng, 0, 100);
    // A roll above 30 takes off 1; otherwise a third draw takes off more, so the number of draws
    // varies. For example, 30 bots with a = 4, b = 10 and c = 3 give 23.
    int c = b > 30 ? 1 : Util::RandInt(rng, 2, 4);
    return BOTS_BATTLE - a - c;
}

std::vector<HeroType> KestrelConfig::GetArrayBot(int leagueId) const {
    if (UNLOCK_ALL_HEROES_OF_BOT) {
        return {HeroType::Tom, HeroType::Jenny, HeroType::Jubas, HeroType::Copo, HeroType::Chaipa};
    }
    for (const BotByLeague& entry : botsArray) {
        if (entry.leagueId == leagueId) {
            // A league listed with no bots ends the search and gets the same Tom fallback as an
            // unlisted league.
            if (!entry.bots.empty()) return entry.bots;
            break;
        }
    }
    return {HeroType::Tom};
}

std::queue<std::string> KestrelConfig::GetBotNames(Random& rng, int length) {
    Util::shuffle(rng, botNameArray);
    std::queue<std::string> names;
    const int count = static_cast<int>(botNameArray.size());
    for (int i = 0; i < length; ++i) {
        // Tested first because the last branch divides by count. Default settings have no names,
        // so they give "Bot 1", "Bot 2" and so on.
        if (count == 0) {
            names.push("Bot " + std::to_string(i + 1));
        } else if (i < count) {
            names.push(botNameArray[i]);
        } else {
            // With 3 names, i = 3 reuses name 0 with the number 3 / 3 + 1 = 2, and i = 6 reuses it
            // with 3.
            names.push(botNameArray[i % count] + " " + std::to_string(i / count + 1));
        }
    }
    return names;
}

KestrelConfig KestrelConfig::Load(const std::filesystem::path& dir) {
    return FromDocument(ContentFiles::ReadJson(dir, kFile), kFile);
}

KestrelConfig KestrelConfig::FromDocument(const nlohmann::json& document, const std::string& file) {
    if (!document.is_object()) throw ContentError(file, "", std::string("must be an object, but is ") + document.type_name());
    // A default config turned into JSON supplies the list of known names, so a field added to
    // KESTREL_RECORD is accepted without a change here.
    ContentFiles::RejectUnknownMembers(document, nlohmann::json(KestrelConfig{}), file);
    // BOTS_BATTLE and HEALTH_ITEM_DEFAULT default to 0, which Validate accepts, so their absence
    // has to be caught here.
    ContentFiles::RequireMembers(document, {"VERSION", "GAME_MODE", "HEALTH_ITEM_DEFAULT", "BOTS_BATTLE"}, file);
    if (document.contains("botsArray") && document["botsArray"].is_array()) {
        const nlohmann::json known = BotByLeague{};
        for (std::size_t i = 0; i < document["botsArray"].size(); ++i) {
            ContentFiles::RejectUnknownMembers(document["botsArray"][i], known, file, "botsArray[" + std::to_string(i) + "]");
        }
    }
    KestrelConfig config = ContentFiles::Read<KestrelConfig>(document, file);
    config.Validate(file);
    return config;
}

namespace {

// Throws at the first failure, so a document with several mistakes reports one at a time.
void Check(bool ok, const std::string& file, const std::string& field, const std::string& detail) {
    if (!ok) throw ContentError(file, field, detail);
}

}  // namespace

void KestrelConfig::Validate(const std::string& file) const {
    Check(!VERSION.empty(), file, "VERSION", "must not be empty");
    Check(!GAME_SERVER_VERSION.empty(), file, "GAME_SERVER_VERSION", "must not be empty");
    Check(AUDIO_MIN_DISTANCE >= 0, file, "AUDIO_MIN_DISTANCE", "must not be negative");
    Check(AUDIO_MAX_DISTANCE > AUDIO_MIN_DISTANCE, file, "AUDIO_MAX_DISTANCE", "must be above AUDIO_MIN_DISTANCE");
    Check(SECOND_TIME_START_PHASE >= 0, file, "SECOND_TIME_START_PHASE", "must not be negative");
    Check(SECOND_TIME_DELAY_SCALE_MAP >= 0, file, "SECOND_TIME_DELAY_SCALE_MAP", "must not be negative");
    Check(DURATION_SCALE_MAP > 0, file, "DURATION_SCALE_MAP", "must be positive");
    // A character holds at most 3 of each consumable.
    Check(HEALTH_ITEM_DEFAULT >= 0 && HEALTH_ITEM_DEFAULT <= 3, file, "HEALTH_ITEM_DEFAULT", "must be in 0..3");
    Check(BOTS_BATTLE >= 0, file, "BOTS_BATTLE", "must not be negative");
    Check(BOTS_BATTLE_TUTORIAL >= 0, file, "BOTS_BATTLE_TUTORIAL", "must not be negative");
    Check(DAMAGE_OUTLINE_MAP >= 0, file, "DAMAGE_OUTLINE_MAP", "must not be negative");
    Check(MIN_SIZE_OUTLINE >= 0, file, "MIN_SIZE_OUTLINE", "must not be negative");
    Check(RANGE_RANDOM_OUTLINE >= 0, file, "RANGE_RANDOM_OUTLINE", "must not be negative");
    Check(HERO_TESTING_ID == 0 || IsDefined(static_cast<HeroType>(HERO_TESTING_ID)), file, "HERO_TESTING_ID",
          "must be 0 or a hero (1..8)");

    std::set<std::int32_t> leagues;
    for (std::size_t i = 0; i < botsArray.size(); ++i) {
        const BotByLeague& entry = botsArray[i];
        const std::string at = "botsArray[" + std::to_string(i) + "]";
        Check(entry.leagueId >= 1, file, at + ".leagueId", "must be 1 or more");
        // GetArrayBot stops at the first row of a league, so a second row would never be used.
        Check(leagues.insert(entry.leagueId).second, file, at + ".leagueId",
              "league " + std::to_string(entry.leagueId) + " is listed twice");
        Check(entry.maxLevelOfBot >= 0, file, at + ".maxLevelOfBot", "must not be negative");
        for (std::size_t k = 0; k < entry.bots.size(); ++k) {
            Check(entry.bots[k] != HeroType::None, file, at + ".bots[" + std::to_string(k) + "]", "None is not a hero");
        }
    }

    Check(!botNameArray.empty(), file, "botNameArray", "must hold at least one name");
    std::set<std::string> names;
    for (std::size_t i = 0; i < botNameArray.size(); ++i) {
        const std::string at = "botNameArray[" + std::to_string(i) + "]";
        Check(!botNameArray[i].empty(), file, at, "must not be empty");
        Check(names.insert(botNameArray[i]).second, file, at, "\"" + botNameArray[i] + "\" is listed twice");
    }
}

}  // namespace kestrel
