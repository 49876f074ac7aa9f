#include "flow/BattleReplay.h"

#include <fmt/format.h>

#include <algorithm>

namespace kestrel {

BattleLog BattleReplay::Record(std::uint64_t contentHash, const BattleOptions& options,
                               const std::string& account, const HeadlessBattle::Outcome& outcome,
                               std::shared_ptr<NetworkTape> tape) {
    BattleLog log;
    if (tape) {
        log.mode = BattleLog::kRelay;
        log.tape = std::move(tape);
    }
    log.contentHash = contentHash;
    log.options = options;
    log.options.maxWallSeconds = 0;  // a bound of this machine, not of the battle
    log.account = account;
    log.frames = outcome.document.value("frames", std::uint64_t(0));
    log.digest = BattleLog::DocumentDigest(log.tape ? HeadlessBattle::FirstClientView(outcome.document)
                                                    : outcome.document);
    return log;
}

BattleReplay::Replayed BattleReplay::Replay(std::shared_ptr<const BattleContent> content,
                                            std::uint64_t contentHash, const BattleLog& log,
                                            double maxWallSeconds) {
    Replayed out;
    if (log.contentHash != contentHash) {
        out.status = kForeignContent;
        out.problem = fmt::format("the log was recorded on other content ({0:016x}, this is {1:016x})",
                                  log.contentHash, contentHash);
        return out;
    }
    BattleOptions options = log.options;
    options.maxWallSeconds = maxWallSeconds;
    HeadlessBattle::Outcome outcome =
        log.mode == BattleLog::kRelay && log.tape
            ? HeadlessBattle::ReplayClient(std::move(content), options, log.tape, log.frames)
            : HeadlessBattle::RunOffline(std::move(content), options);
    out.document = std::move(outcome.document);
    if (outcome.status != HeadlessBattle::kOk) {
        out.status = kFailed;
        out.problem = outcome.problem;
        return out;
    }
    const std::uint64_t frames = out.document.value("frames", std::uint64_t(0));
    if (frames != log.frames || BattleLog::DocumentDigest(out.document) != log.digest) {
        out.status = kDiverged;
        out.problem = fmt::format(
            "the replay ran {0} frames (recorded {1}) and its document differs from the "
            "recorded one",
            frames, log.frames);
    }
    return out;
}

int BattleReplay::LocalRank(const nlohmann::json& document) {
    const auto characters = document.find("characters");
    if (characters == document.end() || !characters->is_array()) return 0;
    for (const nlohmann::json& c : *characters) {
        if (c.value("bot", true)) continue;
        const auto rank = c.find("rank");
        return rank != c.end() && rank->is_number_integer() ? rank->get<int>() : 0;
    }
    return 0;
}

BattleReplay::Verdict BattleReplay::Verify(std::shared_ptr<const BattleContent> content,
                                           std::uint64_t contentHash, const std::string& bytes,
                                           const std::string& account, const Limits& limits) {
    Verdict verdict;
    std::string error;
    auto log = BattleLog::Decode(bytes, error);
    if (!log) {
        verdict.status = kUnreadable;
        verdict.problem = error;
        return verdict;
    }
    verdict.seed = log->options.seed;
    if (log->mode != BattleLog::kOffline) {
        verdict.status = kUnreadable;
        verdict.problem = "only an offline battle's log is verified this way";
        return verdict;
    }
    if (log->account != account) {
        verdict.status = kWrongAccount;
        verdict.problem = "the log was played by another account";
        return verdict;
    }
    // Battle time past the bound is not played: a battle still running then pays nothing.
    log->options.maxBattleSeconds = std::min(log->options.maxBattleSeconds, limits.maxBattleSeconds);
    Replayed replayed = Replay(std::move(content), contentHash, *log, limits.maxWallSeconds);
    verdict.status = replayed.status;
    verdict.problem = replayed.problem;
    if (verdict.status != kOk) return verdict;
    verdict.digest = BattleLog::DocumentDigest(replayed.document);
    verdict.rank = LocalRank(replayed.document);
    if (verdict.rank < 1) {
        verdict.status = kFailed;
        verdict.problem = "the replayed battle holds no rank for the account's hero";
    }
    return verdict;
}

}  // namespace kestrel
