#pragma once
// What the backend asks of an offline battle's log before it pays the battle: replay it for the
// calling account and say which rank it gives that account's hero. The replay itself is the
// game's battle simulation, which the program that runs the backend provides; the backend only
// bounds the log's size and maps a refusal to its answer.
#include <functional>
#include <string>

namespace kestrel::backend {

struct OfflineBattleVerdict {
    int rank = 0;          // the rank the replay gives the caller's hero (when ok)
    std::string battleId;  // the same for every log of one battle, so it is paid once
    // The hero the log's player played and its level (0: the log does not say): the account
    // must own that hero at that level or higher.
    int hero = 0;
    int heroLevel = 0;
    int httpStatus = 200;
    std::string code;  // empty when the log verified
    std::string message;
    bool ok() const { return code.empty(); }
};

// (the log's bytes, the calling account) -> verdict; must be safe to call from several threads.
using OfflineBattleVerifier =
    std::function<OfflineBattleVerdict(const std::string& log, const std::string& userId)>;

}  // namespace kestrel::backend
