#pragma once
// Records an offline battle as a BattleLog and plays a log again headless. A replay runs on
// the content of this process: a log recorded on other content is refused before it runs, and
// a replay whose frames or document digest differ from the recorded ones is reported as
// diverged. Verify is what a server asks: whose battle it was, how it ended for that account,
// within a bound on battle and wall time.
#include "flow/BattleLog.h"
#include "flow/HeadlessBattle.h"

#include <filesystem>
#include <memory>
#include <string>

namespace kestrel {

class BattleReplay {
public:
    enum Status : int {
        kOk = 0,
        kUnreadable = 10,      // not a log, damaged, cut short or over its size
        kForeignContent = 11,  // recorded on other content
        kDiverged = 12,        // played, but not as recorded
        kFailed = 13,          // the battle did not finish (no winner, over its time bound; the
                               // game's own battle: the local hero unranked at the log's end)
        kWrongAccount = 14,    // played by another account
    };

    // The log of a finished offline battle of `options` on `content` (hash `contentHash`); with
    // `tape`, of a relay battle whose client 1 recorded its network there.
    static BattleLog Record(std::uint64_t contentHash, const BattleOptions& options,
                            const std::string& account, const HeadlessBattle::Outcome& outcome,
                            std::shared_ptr<NetworkTape> tape = nullptr);

    struct Replayed {
        int status = kOk;
        std::string problem;
        nlohmann::json document;  // the replayed battle's document (when it ran)
    };
    // Plays `log` again on `content`; `maxWallSeconds` > 0 bounds the real time it may take.
    // A log of the game's offline battle (kFlow) is played in a world of the game's flow
    // with the lobby tables of `contentDir`: its document holds "frames", "battleSeconds",
    // "winner" and "characters" ({"playerId", "hero", "level", "bot", "rank"}).
    static Replayed Replay(std::shared_ptr<const BattleContent> content, std::uint64_t contentHash,
                           const BattleLog& log, double maxWallSeconds = 0,
                           const std::filesystem::path& contentDir = {});

    struct Limits {
        float maxBattleSeconds = 600;  // battle time played at most
        double maxWallSeconds = 5;
        // Also logs of the headless battle (mode 0), whose bots and hero the log chooses: for
        // tests of the checks only, never for paying players.
        bool headlessLogs = false;
        // Also a game's battle whose bots came after another wait than the content's (a
        // development setting of the game): for tests only.
        bool anyStartPhase = false;
    };
    struct Verdict {
        int status = kOk;
        std::string problem;
        int rank = 0;  // the account's hero's rank in the replayed battle (with kOk)
        std::uint64_t seed = 0;
        std::uint64_t digest = 0;  // of the replayed document: the same battle has the same one
        int hero = 0;              // the game's own battle: the hero played and its level
        int heroLevel = 0;
    };
    // Decodes, checks and replays `bytes` for `account`: kOk with the rank the replay gives
    // the local hero only when the log is an offline battle's, well formed, recorded on this content by
    // `account`, and replays to exactly what was recorded within `limits`.
    static Verdict Verify(std::shared_ptr<const BattleContent> content, std::uint64_t contentHash,
                          const std::string& bytes, const std::string& account, const Limits& limits,
                          const std::filesystem::path& contentDir = {});
    // The local (not a bot) hero's rank in a battle document; 0 when it has none.
    static int LocalRank(const nlohmann::json& document);
};

}  // namespace kestrel
