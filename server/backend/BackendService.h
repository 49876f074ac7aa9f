#pragma once
#include "server/backend/AccountStore.h"
#include "server/backend/BackendConfig.h"
#include "server/backend/Clock.h"
#include "server/backend/ConnectionPool.h"
#include "server/backend/GameContent.h"
#include "server/backend/GameRules.h"
#include "server/backend/GroupCommit.h"
#include "server/backend/RandomSource.h"
#include "server/backend/RateLimiter.h"
#include "server/backend/ReceiptVerifier.h"
#include "server/http/HttpExchange.h"

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace kestrel::backend {

// The API behind the HTTP layer: routes, checks the caller and the limits, and runs each
// request in one transaction (state, currency ledger and the request's reply commit together).
class BackendService {
public:
    using Respond = std::function<void(http::HttpReply)>;

    // Migrates the schema; throws SqlError or std::invalid_argument (a bad store key) on failure.
    BackendService(const BackendConfig& config, const GameContent& content, SqlDatabase& db,
                   const Clock& clock, RandomSource& random);

    // Answers `request` through `respond`, exactly once: on the calling thread for a read or a
    // refusal, on the writer's thread once the commit holding its change is durable for a write.
    void Handle(const http::HttpRequest& request, Respond respond);
    // Handle, waiting for the answer.
    http::HttpReply HandleAndWait(const http::HttpRequest& request);

    const BackendConfig& config() const { return config_; }
    const GroupCommitter& writer() const { return writer_; }

private:
    // A request's change, for the writer to apply inside its transaction. It may run more than
    // once (its batch run again after a conflict), so it keeps what it captured unchanged.
    // What a write gives back: its reply, or how to make it once the commit is durable (then on
    // the writer's completion thread, not the writer's).
    struct Written {
        Written(http::HttpReply r) : reply(std::move(r)) {}
        Written(std::function<http::HttpReply()> m) : make(std::move(m)) {}
        http::HttpReply reply;
        std::function<http::HttpReply()> make;
    };
    using Write = std::function<Written(AccountStore&)>;
    // What a request comes to: its reply now, or a change whose reply comes with its commit.
    using Answer = std::variant<http::HttpReply, Write>;

    Answer Route(const http::HttpRequest& request);
    http::HttpReply Health();
    Answer AuthDevice(const nlohmann::json& body, const std::string& address);
    http::HttpReply Ticket(const http::HttpRequest& request);
    Answer Event(const http::HttpRequest& request, const nlohmann::json& body);
    struct PaidBattle {
        std::string battleId;
        int rank = 0;
    };
    // The battle an "ENDGAME" is paid for, from its record (its rank replaces the claimed
    // one); nullopt for an unverified offline result this server pays; throws the refusal.
    // `offlineLog`: the verdict on the request's offline battle log, when it carried one.
    std::optional<PaidBattle> CheckBattle(nlohmann::json& attributes, const std::string& userId,
                                          const std::optional<OfflineBattleVerdict>& offlineLog) const;
    // Decodes an offline battle's log (hex, bounded) and has it replayed for `userId`.
    OfflineBattleVerdict VerifyOfflineLog(const nlohmann::json& text, const std::string& userId) const;
    http::HttpReply Leaderboard(const http::HttpRequest& request, const nlohmann::json& body);
    Answer VerifyPurchase(const http::HttpRequest& request, const nlohmann::json& body);

    // The account of a request's session token, within its rate limit; throws the 401 or 429
    // the caller is answered with otherwise. With `counted`, the request is counted against the
    // limit only the first time (a write run again keeps its first verdict).
    std::string SignedInCaller(AccountStore& store, const std::string& authorization, std::int64_t now,
                               std::optional<bool>* counted = nullptr);
    std::optional<std::string> Caller(AccountStore& store, const std::string& authorization,
                                      std::int64_t now);
    void RecordLedger(AccountStore& store, const std::string& userId, const GSUserData& before,
                      const GSUserData& after, const std::string& reason, const std::string& requestKey,
                      std::int64_t now);
    // Writes the parts of the account that changed and its row.
    void SaveState(AccountStore& store, const std::string& userId, StoredAccount& account, std::int64_t now);

    BackendConfig config_;
    const GameContent& content_;
    const Clock& clock_;
    ConnectionPool pool_;
    GameRules rules_;
    // In memory for SQLite (one process serves a file); in the database for PostgreSQL, where
    // several processes share the limits. Their counts use connections of their own.
    ConnectionPool limitPool_;
    std::unique_ptr<RequestLimiter> accountLimiter_;
    std::unique_ptr<RequestLimiter> deviceLimiter_;
    std::unique_ptr<RequestLimiter> addressAuthLimiter_;
    std::unique_ptr<RequestLimiter> addressAccountLimiter_;
    std::unique_ptr<ReceiptVerifier> verifier_;
    // Last: destroyed first, it finishes the writes still queued while what they use is alive.
    GroupCommitter writer_;
};

}  // namespace kestrel::backend
