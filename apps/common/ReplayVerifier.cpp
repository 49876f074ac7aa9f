/*
 * Turns battle replays into the verdicts the backend answers with. MakeReplayVerifier loads the
 * content once and returns a callable whose copies share it, together with a waiting count and two
 * locks. A call first passes the count, then waits its turn to replay, and last has its result
 * translated by ToBackendVerdict.
 */
#include "ReplayVerifier.h"

#include "flow/BattleContent.h"
#include "platform/base/ScopedThreadLogLevel.h"

#include <fmt/format.h>

#include <memory>
#include <mutex>

namespace kestrel {

// Only kOk fills in the rank, hero and battle id; the other statuses set an HTTP status and a
// code. The id is built from the digest and seed, so the same pair gives the same id: digest 255
// and seed 7 give "offline-00000000000000ff-7".
backend::OfflineBattleVerdict ToBackendVerdict(const BattleReplay::Verdict& verdict) {
    backend::OfflineBattleVerdict out;
    out.message = verdict.problem;
    switch (verdict.status) {
        case BattleReplay::kOk:
            out.rank = verdict.rank;
            out.hero = verdict.hero;
            out.heroLevel = verdict.heroLevel;
            out.battleId = fmt::format("offline-{0:016x}-{1}", verdict.digest, verdict.seed);
            return out;
        case BattleReplay::kUnreadable:
            out.httpStatus = 400;
            out.code = "BATTLE_LOG_INVALID";
            break;
        case BattleReplay::kForeignContent:
            out.httpStatus = 409;
            out.code = "BATTLE_LOG_OTHER_CONTENT";
            break;
        case BattleReplay::kWrongAccount:
            out.httpStatus = 403;
            out.code = "BATTLE_LOG_WRONG_ACCOUNT";
            break;
        case BattleReplay::kDiverged:
            out.httpStatus = 403;
            out.code = "BATTLE_LOG_DIVERGED";
            break;
        default:
            out.httpStatus = 403;
            out.code = "BATTLE_LOG_UNFINISHED";
            break;
    }
    return out;
}

backend::OfflineBattleVerifier MakeReplayVerifier(const std::filesystem::path& contentDir,
                                                  const ReplayVerifierOptions& options) {
    // Held by shared_ptr because the mutexes cannot be copied, while the returned callable can be.
    // The content and options are not changed after setup; waiting is guarded by count, and run
    // admits one replay at a time.
    struct Shared {
        std::shared_ptr<const BattleContent> content;
        std::uint64_t hash = 0;
        ReplayVerifierOptions options;
        std::mutex run;
        std::mutex count;
        int waiting = 0;
    };
    auto shared = std::make_shared<Shared>();
    shared->content = BattleContent::Load(contentDir);
    shared->hash = BattleLog::ContentHash(contentDir);
    shared->options = options;
    return [shared](const std::string& log, const std::string& userId) {
        {
            std::lock_guard lock(shared->count);
            // waiting includes the running replay, hence the strict comparison. With maxWaiting 8,
            // a call that finds 8 is let in as the ninth, one running and eight queued, and a call
            // that finds 9 is refused.
            if (shared->waiting > shared->options.maxWaiting) {
                backend::OfflineBattleVerdict busy;
                busy.httpStatus = 503;
                busy.code = "BATTLE_LOG_BUSY";
                busy.message = "too many battle logs are being replayed; try again shortly";
                return busy;
            }
            ++shared->waiting;
        }
        BattleReplay::Verdict verdict;
        {
            // A separate lock from count, so that a new caller can be counted or refused while a
            // replay is running.
            std::lock_guard lock(shared->run);
            ScopedThreadLogLevel quiet(LogLevel::Error);  // the battle's own chatter stays out
            verdict =
                BattleReplay::Verify(shared->content, shared->hash, log, userId, shared->options.limits);
        }
        {
            std::lock_guard lock(shared->count);
            --shared->waiting;
        }
        return ToBackendVerdict(verdict);
    };
}

}  // namespace kestrel
