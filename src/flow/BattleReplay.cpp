/*
 * Makes logs of finished headless runs and plays logs again to learn what they give. Verify
 * decodes the bytes, turns away logs it does not accept and passes the rest to Replay, which
 * checks the content hash and chooses how to play. A log of the game's own battle goes to
 * ReplayFlow, which steps a whole game world by the recorded frame lengths and needs the local
 * hero to end with a rank. Other logs go to HeadlessBattle, and their frame count and document
 * digest must match the recorded ones. Refusals and failures come back as a status with a problem
 * text.
 */
#include "flow/BattleReplay.h"

#include <fmt/format.h>

#include "bots/AIContent.h"
#include "data/GSUserData.h"
#include "flow/BattleRecorder.h"
#include "flow/GameFlow.h"
#include "flow/NetworkMgr.h"
#include "flow/OfflineBattleTape.h"
#include "foundation/GameDataMgr.h"
#include "foundation/KestrelConfig.h"
#include "gameserver/GSDataConfig.h"
#include "gameserver/GameServerMgr.h"
#include "gameserver/UIDataMgr.h"
#include "platform/base/Json.h"
#include "platform/base/SettingsStore.h"
#include "platform/core/World.h"
#include "platform/realtime/RealtimeSystem.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>

namespace kestrel {

BattleLog BattleReplay::Record(std::uint64_t contentHash, const BattleOptions& options,
                               const std::string& account, const HeadlessBattle::Outcome& outcome,
                               std::shared_ptr<NetworkTape> tape) {
    BattleLog log;
    // A tape is what makes the log a relay one; without it the log is offline. Logs of the game's
    // own battle (kFlow) are not made here.
    if (tape) {
        log.mode = BattleLog::kRelay;
        log.tape = std::move(tape);
    }
    log.contentHash = contentHash;
    log.options = options;
    log.options.maxWallSeconds = 0;  // a bound of this machine, not of the battle
    log.account = account;
    log.frames = outcome.document.value("frames", std::uint64_t(0));
    // Tests log.tape because the parameter was moved from above. A relay battle is replayed as its
    // first client alone, and Replay digests that document whole, so the digest stored here must
    // cover the same view or the two could not match.
    log.digest = BattleLog::DocumentDigest(log.tape ? HeadlessBattle::FirstClientView(outcome.document)
                                                    : outcome.document);
    return log;
}

namespace {

using Clock = std::chrono::steady_clock;

// A settings folder of its own for the replay's world, removed afterwards.
struct ScratchFolder {
    // Stays empty when the folder could not be made: the user of this struct has to check it, and
    // the destructor then removes nothing.
    std::filesystem::path path;
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-replay-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's in the string itself, so pattern is the
        // real path only after the call succeeds.
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchFolder() {
        // With an error code remove_all reports failure there instead of throwing out of a
        // destructor; a folder that cannot be removed is left behind.
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// What GameServerMgr applies at sign-in, from `contentDir`/server/statconfig.json, when its
// version is `version`.
bool ApplyServerTables(World& world, const std::filesystem::path& contentDir, int version,
                       std::string& problem) {
    std::ifstream in(contentDir / "server" / "statconfig.json");
    // Parsing without exceptions turns a missing or broken file into a discarded value, which is
    // not an object, so it ends in the same refusal as a file without "config".
    nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
    if (!file.is_object() || !file.contains("config")) {
        problem = "this server has no battle tables (server/statconfig.json) to play the log with";
        return false;
    }
    const int served = file.value("version", 0);
    // Only the very same version will do, newer or older alike: other tables could change the
    // course of the battle. A file with no version counts as 0.
    if (served != version) {
        problem = fmt::format("the log was played with the server's battle tables version {0}, this is {1}",
                              version, served);
        return false;
    }
    GSDataConfig config;
    try {
        config = json::FromJsonText<GSDataConfig>(file["config"].dump());
    } catch (const std::exception& e) {
        problem = std::string("the server's battle tables do not read: ") + e.what();
        return false;
    }
    GSDataConfig::Targets targets = GameServerMgr::ConfigTargetsOf(world);
    // The AI configs are directed at this world's own GameDataMgr, and this has to be in place
    // before ConvertData is given the targets.
    if (auto* battle = static_cast<GameDataMgr*>(world.SingletonSlot(typeid(GameDataMgr)).get())) {
        targets.applyAIConfigs = [battle](const std::vector<GSAIConfig>& configs) {
            AIContent::ApplyServer(*battle, configs);
        };
    }
    config.ConvertData(targets);
    return true;
}

BattleReplay::Replayed ReplayFlow(std::shared_ptr<const BattleContent> content,
                                  const std::filesystem::path& contentDir, const BattleLog& log,
                                  double maxWallSeconds) {
    BattleReplay::Replayed out;
    const auto start = Clock::now();
    auto since = [&start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    // Declared before the world, so it is destroyed after it: the settings store's folder is still
    // there while the world is torn down.
    ScratchFolder folder;
    if (folder.path.empty()) {
        out.status = BattleReplay::kFailed;
        out.problem = "no scratch folder for the replay";
        return out;
    }
    // The caller must have checked that log.flow is set; Replay does so before coming here.
    const FlowTape& tape = *log.flow;
    // Verify falls back to the same hero when the log names none, so the hero it reports is the
    // one played here.
    const HeroType hero = log.options.hero.value_or(HeroType::Tom);
    auto world = std::make_unique<World>();
    world->AddService<SettingsStore>(folder.path);
    world->AddSystem<RealtimeSystem>();
    GameFlowSetup setup;
    setup.content = content;
    setup.contentDir = contentDir;
    setup.startPhase = log.options.startPhase;
    setup.pilot = log.options.pilot;
    // No result screens: nothing here sends the result anywhere.
    setup.onBattleSceneLoaded = [](World&, Scene&) {};
    GameFlow::Install(*world, setup);
    OfflineBattleTape* player = OfflineBattleTape::Of(*world);
    // The tape is handed over before the battle is asked for below, so it is in place when the
    // offline room is joined.
    player->Play(log);
    // The account as the recording flow had it: the hero it played, its level and league.
    auto user = std::make_shared<GSUserData>();
    user->IsInitiateAccount = 1;
    user->heroSelectedId = static_cast<std::uint8_t>(hero);
    user->league = tape.league;
    KestrelConfig& settings = *KestrelConfig::Of(*world);
    settings.GAME_MODE = GameMode::BATTLE_OFFLINE;
    settings.HERO_TESTING_ID = 0;
    // The settings and the UI mirror share this one account object, so a change made through
    // either is seen by both.
    settings.userData = user;
    if (auto* mirror = static_cast<UIDataMgr*>(world->SingletonSlot(typeid(UIDataMgr)).get())) {
        mirror->userData = user;
        if (mirror->heroesData)
            if (auto it = mirror->heroesData->dicHeroes.find(hero); it != mirror->heroesData->dicHeroes.end())
                it->second->gsData->heroLevel = tape.heroLevel;
    }
    // Version 0 means the recording game had applied no server tables, so the battle keeps those
    // of its content. Otherwise they must be in before the battle starts, and a failure counts as
    // foreign content, not as a failed replay.
    if (tape.serverTables != 0) {
        // The server's battle tables, as the game applied them at its sign-in: this server's own.
        std::string problem;
        if (!ApplyServerTables(*world, contentDir, tape.serverTables, problem)) {
            out.status = BattleReplay::kForeignContent;
            out.problem = problem;
            return out;
        }
    }
    RealtimeClient& client = RealtimeSystem::Of(*world).client();
    // Listening starts before the battle is asked for, so the recorder is there for its first
    // events.
    BattleRecorder recorder(*world);
    client.AddListener(&recorder);
    // Declared after the recorder and so destroyed before it, on every return path: the client
    // never holds a listener that is gone.
    struct Unlisten {
        RealtimeClient& client;
        BattleRecorder& recorder;
        ~Unlisten() { client.RemoveListener(&recorder); }
    } unlisten{client, recorder};
    NetworkMgr* network = NetworkMgr::Of(*world);
    if (!network) {
        out.status = BattleReplay::kFailed;
        out.problem = "the replay's flow has no network manager";
        return out;
    }
    network->Battle(true);
    constexpr int kMaxWarmUpFrames = 600;
    // Up to 600 steps of 0.02, or 12 seconds of world time, are allowed for the join. These steps
    // are not on the tape; only the one that joined is counted, as the first recorded frame.
    for (int i = 0; i < kMaxWarmUpFrames && !player->began(); ++i) world->Step(0.02f);
    if (!player->began()) {
        out.status = BattleReplay::kFailed;
        out.problem = "the replay's offline room was never joined";
        return out;
    }
    // The first recorded frame is the one the room was joined in, played just now on the
    // recorded clock; the rest follow.
    double played = tape.frames.empty() ? 0 : tape.frames.front();
    std::uint64_t frames = tape.frames.empty() ? 0 : 1;
    for (std::size_t i = 1; i < tape.frames.size(); ++i) {
        const float seconds = tape.frames[i];
        // Checked before each step, so one slow frame can overrun the bound; 0 means no bound. The
        // failed status also keeps the extra frames below from running.
        if (maxWallSeconds > 0 && since() > maxWallSeconds) {
            out.status = BattleReplay::kFailed;
            out.problem = fmt::format("the replay took over {0} s of real time", maxWallSeconds);
            break;
        }
        // The sum is tested before the step, so the last frame may cross the bound: with a bound
        // of 10 and frames of 0.25, the frame starting at 10 is still played and ends at 10.25.
        if (played > log.options.maxBattleSeconds) break;  // the rest is not played
        world->Step(seconds);
        // Polled after each step, as the recorder expects; it reads positions and picks up new
        // characters only here.
        recorder.Poll();
        played += seconds;
        ++frames;
    }
    // The result went out in the middle of the last recorded frame: a few frames more, with no
    // commands, let the local hero's rank arrive (a rank once given never changes).
    auto localRanked = [&recorder] {
        for (const auto& [id, c] : recorder.characters())
            if (!c.bot) return c.rank > 0;
        return false;
    };
    const float tail = tape.frames.empty() ? 0.02f : tape.frames.back();
    // Stops as soon as the rank is in, or after kTailFrames. A battle cut off at its time bound
    // gets these frames too, and they are not added to the frame count.
    for (int i = 0; out.status == BattleReplay::kOk && i < OfflineBattleTape::kTailFrames && !localRanked();
         ++i) {
        world->Step(tail);
        recorder.Poll();
    }
    nlohmann::json characters = nlohmann::json::array();
    for (const auto& [id, c] : recorder.characters())
        characters.push_back({{"playerId", id},
                              {"hero", std::string(ToString(c.hero))},
                              {"level", c.level},
                              {"bot", c.bot},
                              {"rank", c.rank}});
    out.document = {{"seed", log.options.seed},
                    {"frames", frames},
                    {"battleSeconds", recorder.endTime()},
                    {"winner", recorder.winner() ? nlohmann::json(*recorder.winner()) : nlohmann::json()},
                    {"characters", characters},
                    {"wallSeconds", since()}};
    // A replay that already failed keeps its own reason. The document is filled in either way, so
    // a failed result still shows how far the battle got.
    if (out.status == BattleReplay::kOk && !localRanked()) {
        out.status = BattleReplay::kFailed;
        out.problem = "the local hero was still in the battle when its log ended";
    }
    return out;
}

}  // namespace

BattleReplay::Replayed BattleReplay::Replay(std::shared_ptr<const BattleContent> content,
                                            std::uint64_t contentHash, const BattleLog& log,
                                            double maxWallSeconds, const std::filesystem::path& contentDir) {
    Replayed out;
    // Compared before anything is played: the same seed and commands on other content may give
    // another battle, which would prove nothing about the log.
    if (log.contentHash != contentHash) {
        out.status = kForeignContent;
        out.problem = fmt::format("the log was recorded on other content ({0:016x}, this is {1:016x})",
                                  log.contentHash, contentHash);
        return out;
    }
    if (log.mode == BattleLog::kFlow) {
        if (!log.flow) {
            out.status = kUnreadable;
            out.problem = "the log holds no frames";
            return out;
        }
        return ReplayFlow(std::move(content), contentDir.empty() ? content->dir : contentDir, log,
                          maxWallSeconds);
    }
    BattleOptions options = log.options;
    // The real-time bound is the caller's: Record stores 0 there, since the bound belongs to the
    // machine that plays.
    options.maxWallSeconds = maxWallSeconds;
    HeadlessBattle::Outcome outcome =
        log.mode == BattleLog::kRelay && log.tape
            ? HeadlessBattle::ReplayClient(std::move(content), options, log.tape, log.frames)
            : HeadlessBattle::RunOffline(std::move(content), options);
    // Moved out before the status is looked at, so a failed run still returns its document; the
    // checks below must read out.document, as outcome's is moved from.
    out.document = std::move(outcome.document);
    if (outcome.status != HeadlessBattle::kOk) {
        out.status = kFailed;
        out.problem = outcome.problem;
        return out;
    }
    const std::uint64_t frames = out.document.value("frames", std::uint64_t(0));
    // Either difference is enough. The document is still returned, so a caller can look at what
    // the replay gave instead.
    if (frames != log.frames || BattleLog::DocumentDigest(out.document) != log.digest) {
        out.status = kDiverged;
        out.problem = fmt::format(
            "the replay ran {0} frames (recorded {1}) and its document differs from the "
            "recorded one",
            frames, log.frames);
    }
    return out;
}

// Gives 0 for anything without a usable rank: no character list, no character that is not a bot, a
// rank that is not an integer, or a hero still alive. Verify takes all of these as no result.
int BattleReplay::LocalRank(const nlohmann::json& document) {
    const auto characters = document.find("characters");
    if (characters == document.end() || !characters->is_array()) return 0;
    for (const nlohmann::json& c : *characters) {
        // An entry that does not say whether it is a bot counts as one, so it can never supply the
        // account's rank.
        if (c.value("bot", true)) continue;
        const auto rank = c.find("rank");
        return rank != c.end() && rank->is_number_integer() ? rank->get<int>() : 0;
    }
    return 0;
}

// The checks run from cheap to costly, and no battle is played until all of them pass. The verdict
// is filled along the way, so a refusal after decoding still carries the seed.
BattleReplay::Verdict BattleReplay::Verify(std::shared_ptr<const BattleContent> content,
                                           std::uint64_t contentHash, const std::string& bytes,
                                           const std::string& account, const Limits& limits,
                                           const std::filesystem::path& contentDir) {
    Verdict verdict;
    std::string error;
    auto log = BattleLog::Decode(bytes, error);
    if (!log) {
        verdict.status = kUnreadable;
        verdict.problem = error;
        return verdict;
    }
    verdict.seed = log->options.seed;
    // Relay logs are refused whatever the limits say; headless offline logs pass only when
    // limits.headlessLogs allows them.
    if (log->mode != BattleLog::kFlow && !(log->mode == BattleLog::kOffline && limits.headlessLogs)) {
        verdict.status = kUnreadable;
        verdict.problem = "only a log of the game's own offline battle is verified this way";
        return verdict;
    }
    // The wait is compared exactly, because it decides when the bots come and with that how the
    // battle goes. It needs content, which is moved away in the call to Replay further down.
    if (log->mode == BattleLog::kFlow && !limits.anyStartPhase &&
        log->options.startPhase != content->settings.SECOND_TIME_START_PHASE) {
        verdict.status = kUnreadable;
        verdict.problem = "the log's bots came after another wait than this server's content says";
        return verdict;
    }
    // Filled before the account is compared, so a wrong-account verdict also tells the hero and
    // its level.
    if (log->mode == BattleLog::kFlow && log->flow) {
        verdict.hero = static_cast<int>(log->options.hero.value_or(HeroType::Tom));
        verdict.heroLevel = log->flow->heroLevel;
    }
    if (log->account != account) {
        verdict.status = kWrongAccount;
        verdict.problem = "the log was played by another account";
        return verdict;
    }
    // Battle time past the bound is not played: a battle still running then pays nothing.
    log->options.maxBattleSeconds = std::min(log->options.maxBattleSeconds, limits.maxBattleSeconds);
    Replayed replayed = Replay(std::move(content), contentHash, *log, limits.maxWallSeconds, contentDir);
    verdict.status = replayed.status;
    verdict.problem = replayed.problem;
    if (verdict.status != kOk) return verdict;
    // Taken from the document just replayed, not copied from the log, so it describes the battle
    // that the rank below comes from.
    verdict.digest = BattleLog::DocumentDigest(replayed.document);
    verdict.rank = LocalRank(replayed.document);
    // A replay can succeed and still leave the hero unranked, for example when a headless battle
    // reaches its time bound with the hero alive; that is turned into a failure here.
    if (verdict.rank < 1) {
        verdict.status = kFailed;
        verdict.problem = "the replayed battle holds no rank for the account's hero";
    }
    return verdict;
}

}  // namespace kestrel
