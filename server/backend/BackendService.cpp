/*
 * Answers the API: a request is checked and routed, reads run at once on a pooled connection, and
 * changes go to the writer as a Write closure that runs inside a transaction. A closure can run
 * again when its batch is retried, so the time, new ids, tokens and rate-limit verdicts are kept
 * outside it and each run starts from the captured input. The session is looked up in the same
 * transaction as the work it permits. Refusals are mostly thrown as ApiError and become replies in
 * FailureReply.
 */
#include "server/backend/BackendService.h"

#include "data/DisplayNameRules.h"
#include "data/GSLeaderboardData.h"
#include "platform/base/Log.h"
#include "server/backend/Schema.h"
#include "server/backend/Secrets.h"
#include "server/backend/SqlError.h"
#include "server/trust/BattleRecord.h"
#include "server/trust/JoinTicket.h"

#include <fmt/format.h>
#include <future>
#include <stdexcept>

#include <ctime>

namespace kestrel::backend {

namespace {
constexpr std::size_t kMaxAttributes = 16;
constexpr const char* kDefaultName = "Anonymous";

// A request that is answered with an error before or inside its transaction.
struct ApiError {
    int status;
    std::string code;
    std::string message;
};

http::HttpReply Reply(int status, const nlohmann::json& body) {
    return http::HttpReply{status, body.dump()};
}

// Sign-in, ticket, leaderboard and purchase successes carry "error" as null in the same place, so
// a client tests that one member.
nlohmann::json ErrorBody(const std::string& code, const std::string& message) {
    return {{"error", {{"code", code}, {"message", message}}}};
}

http::HttpReply ErrorReply(const ApiError& e) {
    return Reply(e.status, ErrorBody(e.code, e.message));
}

// A text member: absent -> nullopt (or an error when required); wrong type or too long -> error.
std::optional<std::string> TextMember(const nlohmann::json& body, const char* name, std::size_t maxLength,
                                      bool required) {
    auto it = body.find(name);
    // An explicit null counts as absent, so an optional member may be sent either way.
    if (it == body.end() || it->is_null()) {
        if (required) throw ApiError{400, "MISSING_FIELD", fmt::format("\"{0}\" is required", name)};
        return std::nullopt;
    }
    if (!it->is_string()) throw ApiError{400, "BAD_FIELD", fmt::format("\"{0}\" must be a text", name)};
    const std::string& s = it->get_ref<const std::string&>();
    // The size is in bytes, not characters: a two-byte UTF-8 letter uses up two of the limit.
    if (s.size() > maxLength)
        throw ApiError{400, "STRING_TOO_LONG",
                       fmt::format("\"{0}\" is longer than {1} bytes", name, maxLength)};
    return s;
}

// Gives UTC text, for example 86400 becomes 1970-01-02T00:00:00Z. Zero, the value of a trophy time
// never set, and negative times give an empty text instead of a date in 1970 or before.
std::string IsoTime(std::int64_t seconds) {
    if (seconds <= 0) return {};
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // The reentrant form, because plain gmtime shares one buffer between the worker threads.
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

std::unique_ptr<RequestLimiter> MakeLimiter(SqlDatabase& db, ConnectionPool& pool, const char* scope,
                                            int perMinute) {
    // Several processes can serve one PostgreSQL database, so there the limiter gets a connection
    // pool to count through, with `scope` to tell the limits apart. The other kind gets no
    // connection and limits within this process.
    if (db.dialect() == SqlDialect::Postgres)
        return std::make_unique<SharedRateLimiter>(pool, scope, perMinute);
    return std::make_unique<RateLimiter>(perMinute);
}

// A request that only reads: its own snapshot on a pooled connection, without the write lock.
template <class F>
auto InReadTransaction(ConnectionPool& pool, F&& f) {
    auto lease = pool.Acquire();
    lease->BeginRead();
    try {
        AccountStore store(*lease);
        // Held as a value, so that it outlives the store and the lease. An exception from `f` or
        // from the commit takes the rollback path below.
        auto result = f(store);
        lease->Commit();
        return result;
    } catch (...) {
        // A failed rollback is only logged; letting it escape would hide the error that caused it,
        // which the last throw passes on.
        try {
            lease->Rollback();
        } catch (const std::exception& e) {
            Log::Error("rollback failed: {0}", e.what());
        }
        throw;
    }
}
}  // namespace

// The limiters and the writer are built from the pools, so the class must declare the pools before
// them. The limit counts have a pool of their own on PostgreSQL because asynchronous commit is set
// for its sessions: a crash may lose the latest counts, while account changes go through pool_ and
// keep their durability. SQLite gets one writer since it allows only one write transaction at a
// time.
BackendService::BackendService(const BackendConfig& config, const GameContent& content, SqlDatabase& db,
                               const Clock& clock, RandomSource& random)
    : config_(config),
      content_(content),
      clock_(clock),
      // SQLite: the writer copies its log back into the database (a checkpoint) after 64 MB of it
      // rather than SQLite's 4 MB, so a page that many commits change is copied once per
      // checkpoint, not once per few commits.
      pool_(db, db.dialect() == SqlDialect::Sqlite ? "PRAGMA wal_autocheckpoint=16384" : ""),
      rules_(content, random, GameRules::Options{config.devRequests}),
      limitPool_(db, db.dialect() == SqlDialect::Postgres ? "SET synchronous_commit = off" : ""),
      accountLimiter_(MakeLimiter(db, limitPool_, "account", config.requestsPerMinute)),
      deviceLimiter_(MakeLimiter(db, limitPool_, "device", config.authPerMinute)),
      addressAuthLimiter_(MakeLimiter(db, limitPool_, "address-auth", config.authPerAddressPerMinute)),
      addressAccountLimiter_(
          MakeLimiter(db, limitPool_, "address-account", config.newAccountsPerAddressPerMinute)),
      writer_(pool_, 512, db.dialect() == SqlDialect::Postgres ? std::max(1, config.writers) : 1) {
    Secrets::Initialize();
    // An unset key is refused here as well, so the service never starts and stores device hashes
    // under a wrong key.
    if (config_.deviceKey.size() != Secrets::kKeyBytes)
        throw std::invalid_argument("the device-id key must be " + std::to_string(Secrets::kKeyBytes) +
                                    " bytes");
    // Without a store key verifier_ stays null, and VerifyPurchase answers 503 instead of
    // crediting.
    if (!config_.storePublicKey.empty())
        verifier_ = std::make_unique<ReceiptVerifier>(config_.storePublicKey);
    // The schema is brought up to date before the constructor returns, so no request meets older
    // tables. Migrate returns the version it found, and a database already up to date logs
    // nothing.
    auto lease = pool_.Acquire();
    int before = Schema::Migrate(*lease);
    if (before != Schema::LatestVersion())
        Log::Info("database schema migrated from version {0} to {1}", before, Schema::LatestVersion());
}

namespace {
// The reply to a request that failed with `error` (thrown while routing it or applying it).
http::HttpReply FailureReply(std::exception_ptr error, const std::string& path) {
    // Rethrowing lets the catch clauses sort the error by type. The text of an ApiError is meant
    // for the client; the details of other errors go to the log and the client gets a fixed
    // message.
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        return ErrorReply(e);
    } catch (const SqlError& e) {
        Log::Error("storage error on {0}: {1}", path, e.what());
        // A busy database is a passing state, so it gets 503, which tells the client that a retry
        // can succeed; other storage errors get 500.
        if (e.busy()) return ErrorReply({503, "BUSY", "the server is busy; try again"});
        return ErrorReply({500, "INTERNAL", "internal error"});
    } catch (const std::exception& e) {
        Log::Error("error on {0}: {1}", path, e.what());
        return ErrorReply({500, "INTERNAL", "internal error"});
    } catch (...) {
        Log::Error("error on {0}", path);
        return ErrorReply({500, "INTERNAL", "internal error"});
    }
}
}  // namespace

// Route either throws, returns a finished reply, or returns a Write still to be applied. The first
// two are answered on the calling thread. A Write is answered from the writer's completion
// callback, which may come after this method has returned.
void BackendService::Handle(const http::HttpRequest& request, Respond respond) {
    Answer answer;
    try {
        answer = Route(request);
    } catch (...) {
        respond(FailureReply(std::current_exception(), request.path));
        return;
    }
    if (auto* reply = std::get_if<http::HttpReply>(&answer)) {
        respond(std::move(*reply));
        return;
    }
    // Shared because applying the write and answering it happen in two separate callbacks. emplace
    // replaces what an earlier run left, so only the last run's result is answered.
    auto result = std::make_shared<std::optional<Written>>();
    writer_.Submit(
        [write = std::move(std::get<Write>(answer)), result](SqlConnection& c) {
            AccountStore store(c);
            result->emplace(write(store));
        },
        [result, respond = std::move(respond), path = request.path](std::exception_ptr error) {
            // Checked before the result is opened: when the write threw, the optional may be
            // empty.
            if (error) return respond(FailureReply(error, path));
            Written& w = **result;
            // A write hands back either a ready reply or a function that builds one. The function
            // runs here, so slow work such as signing stays out of the transaction.
            if (!w.make) return respond(std::move(w.reply));
            try {
                respond(w.make());
            } catch (...) {
                // The change is already committed at this point, so a failure while building the
                // reply alters the answer and not the account.
                respond(FailureReply(std::current_exception(), path));
            }
        });
}

// Capturing the promise by reference works because get() blocks until the answer is set. For the
// same reason this must not be called on the thread that has to deliver the answer.
http::HttpReply BackendService::HandleAndWait(const http::HttpRequest& request) {
    std::promise<http::HttpReply> answered;
    auto reply = answered.get_future();
    Handle(request, [&answered](http::HttpReply r) { answered.set_value(std::move(r)); });
    return reply.get();
}

// The checks run from cheap to costly: path, method, size, then parsing. An unknown path is
// therefore 404 whatever its method, and the handlers below can rely on a JSON object.
BackendService::Answer BackendService::Route(const http::HttpRequest& request) {
    if (request.path == "/healthz") {
        if (request.method != "GET") throw ApiError{405, "METHOD_NOT_ALLOWED", "use GET"};
        return Health();
    }
    static const char* routes[] = {"/v1/auth/device", "/v1/auth/ticket", "/v1/event", "/v1/leaderboard",
                                   "/v1/purchase/verify"};
    bool known = false;
    for (const char* r : routes) known = known || request.path == r;
    if (!known) throw ApiError{404, "NOT_FOUND", "no such endpoint"};
    if (request.method != "POST") throw ApiError{405, "METHOD_NOT_ALLOWED", "use POST"};
    if (request.body.size() > config_.maxBodyBytes)
        throw ApiError{413, "BODY_TOO_LARGE", "the request body is too large"};
    // The last argument turns off exceptions; a syntax error gives a discarded value, and so a 400
    // rather than the 500 an escaping parse error would become.
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    // Arrays and bare values are refused too, since the handlers look up members by name. The
    // ticket route reads no member but still needs at least {}.
    if (body.is_discarded() || !body.is_object())
        throw ApiError{400, "BAD_JSON", "the body must be a JSON object"};
    if (request.path == "/v1/auth/device") return AuthDevice(body, request.remoteAddress);
    if (request.path == "/v1/auth/ticket") return Ticket(request);
    if (request.path == "/v1/event") return Event(request, body);
    if (request.path == "/v1/leaderboard") return Leaderboard(request, body);
    // The one known path left. A path added to `routes` needs its own branch above, or it would be
    // handled as a purchase.
    return VerifyPurchase(request, body);
}

// Takes a connection from the same pool as the requests and runs a query on it, so it reports
// whether requests can reach the database and not merely that the process is alive.
http::HttpReply BackendService::Health() {
    try {
        auto lease = pool_.Acquire();
        auto& q = lease->Prepare("SELECT 1");
        q.Step();
        return Reply(200, {{"status", "ok"}});
    } catch (const std::exception& e) {
        Log::Error("health check failed: {0}", e.what());
        return ErrorReply({503, "DATABASE_UNAVAILABLE", "the database cannot be reached"});
    }
}

// Turns the Authorization text into a user id and charges the request to that account's limit.
// `counted` carries the verdict from one run of a write to the next: the first run asks the
// limiter and later runs reuse its answer, so a write run three times uses one request of the
// allowance. A reader passes null and is counted directly. A bad token is refused before the
// limiter is asked.
std::string BackendService::SignedInCaller(AccountStore& store, const std::string& authorization,
                                           std::int64_t now, std::optional<bool>* counted) {
    auto userId = Caller(store, authorization, now);
    if (!userId) throw ApiError{401, "UNAUTHORIZED", "a valid session token is required"};
    std::optional<bool> verdict;
    if (!counted) counted = &verdict;
    if (!*counted) *counted = accountLimiter_->Allow(*userId, now);
    if (!**counted) throw ApiError{429, "TOO_MANY_REQUESTS", "too many requests; wait a minute"};
    return *userId;
}

std::optional<std::string> BackendService::Caller(AccountStore& store, const std::string& authorization,
                                                  std::int64_t now) {
    const std::string prefix = "Bearer ";
    if (authorization.rfind(prefix, 0) != 0) return std::nullopt;
    std::string token = authorization.substr(prefix.size());
    // A token of another length cannot match, so it costs neither a hash nor a query.
    if (token.size() != 64) return std::nullopt;
    // Sessions are stored by hash. The label "token" must be the one AuthDevice hashes with, or no
    // session would be found.
    return store.UserForToken(Secrets::Hash("token", token), now);
}

// Compares the balances before and after a change and writes one row for each that moved: coins
// going from 500 to 380 give delta -120 and balance 380, while unchanged gems give no row. The
// values are widened to 64 bits so that the subtraction cannot overflow.
void BackendService::RecordLedger(AccountStore& store, const std::string& userId, const GSUserData& before,
                                  const GSUserData& after, const std::string& reason,
                                  const std::string& requestKey, std::int64_t now) {
    struct Change {
        const char* currency;
        std::int64_t from;
        std::int64_t to;
    };
    for (Change c : {Change{"coin", before.coin, after.coin}, Change{"gem", before.gem, after.gem},
                     Change{"trophies", before.trophies, after.trophies}})
        if (c.from != c.to) store.AddLedger(userId, c.currency, c.to - c.from, c.to, reason, requestKey, now);
}

// Writes the changed parts, then the account row in every case, so the columns the leaderboard
// reads follow the state in the same transaction. TakeChangedParts marks the parts as stored, so a
// repeated write must build a new StoredAccount; the closures below do so inside themselves.
void BackendService::SaveState(AccountStore& store, const std::string& userId, StoredAccount& account,
                               std::int64_t now) {
    for (const auto& [part, text] : account.TakeChangedParts()) store.SavePart(userId, part, text);
    const AccountState& state = account.state;
    store.Save(userId, state.user.displayName, state.user.country, state.user.trophies,
               state.user.IsInitiateAccount == 1, state.trophiesChangedAt, now);
}

// Signs a device in and creates its account on first sight. Input and limits are checked on the
// calling thread, so a refused sign-in never reaches the writer. The account is then found or
// made, saved and given a session in one transaction.
BackendService::Answer BackendService::AuthDevice(const nlohmann::json& body, const std::string& address) {
    // Can be dereferenced directly because a required member throws when it is absent.
    std::string deviceId = *TextMember(body, "deviceId", config_.maxDeviceIdLength, true);
    if (deviceId.empty()) throw ApiError{400, "BAD_FIELD", "\"deviceId\" must not be empty"};
    std::optional<std::string> name = TextMember(body, "displayName", config_.maxStringLength, false);
    if (name) {
        // Check returns the problem as text, and an empty text means the name is accepted. Only an
        // accepted name is normalized.
        std::string problem = DisplayNameRules::Check(*name);
        if (!problem.empty()) throw ApiError{400, "BAD_NAME", problem};
        name = DisplayNameRules::Normalize(*name);
    }
    std::int64_t now = clock_.NowSeconds();
    std::string deviceHash = Secrets::KeyedHash(config_.deviceKey, "device", deviceId);
    // Limited by the keyed hash, so the device id itself does not reach the limiter's storage.
    if (!deviceLimiter_->Allow(deviceHash, now))
        throw ApiError{429, "TOO_MANY_REQUESTS", "too many sign-ins; wait a minute"};
    // A request without a known address skips this limit. One refused here has already been
    // counted for its device.
    if (!address.empty() && !addressAuthLimiter_->Allow(address, now))
        throw ApiError{429, "TOO_MANY_REQUESTS", "too many sign-ins from this address; wait a minute"};

    // Counted once, however often the write runs.
    auto accountAllowed = std::make_shared<std::optional<bool>>();
    // Made here, not on the writer's thread; a write run again uses the same ones.
    std::string plainHash = Secrets::Hash("device", deviceId);
    std::string newUserId = Secrets::NewUserId();
    std::string token = Secrets::NewToken();
    std::string tokenHash = Secrets::Hash("token", token);
    // Captured by value, since the closure runs after this method and its request are gone. Only
    // `accountAllowed` is shared between runs, so that its verdict survives a retry.
    return Write([this, plainHash, newUserId, token, tokenHash, name, deviceHash, address, now,
                  accountAllowed](AccountStore& store) -> Written {
        bool newPlayer = false;
        std::string userId;
        std::optional<StoredAccount> account;
        std::optional<std::string> existing = store.FindUserByDevice(deviceHash);
        if (!existing) {
            // An account stored before device ids were hashed with the key: found by the plain
            // hash, it moves to the keyed one now (the plain hash is kept nowhere after).
            existing = store.FindUserByDevice(plainHash);
            if (existing) store.SetDeviceHash(*existing, deviceHash);
        }
        if (existing) {
            userId = *existing;
            // Loads all parts, because the refresh works on the whole state and the reply carries
            // a snapshot of it.
            auto row = store.Load(userId);
            if (!row) throw ApiError{401, "UNAUTHORIZED", "the account no longer exists"};
            account.emplace(row->parts, row->trophiesAt);
            // A name sent at sign-in renames an existing account; without one the stored name
            // stays.
            if (name) account->state.user.displayName = *name;
            rules_.Refresh(account->state, now);
        } else {
            // Asked only once the device has turned out to be new, so returning players do not use
            // up the address's allowance for new accounts.
            if (!address.empty() && !*accountAllowed)
                *accountAllowed = addressAccountLimiter_->Allow(address, now);
            if (!address.empty() && !**accountAllowed)
                throw ApiError{429, "TOO_MANY_ACCOUNTS",
                               "too many new accounts from this address; wait a minute"};
            newPlayer = true;
            userId = newUserId;
            account.emplace(rules_.NewAccount(name ? *name : kDefaultName, now));
            // Must precede SaveState, whose update of the account row would otherwise match
            // nothing.
            store.CreateAccount(userId, deviceHash, account->state.user.displayName, now);
        }
        SaveState(store, userId, *account, now);
        store.DeleteExpiredSessions(now);
        // Only the hash is stored; the token itself goes out in the reply and cannot be read back
        // later. With the default lifetime of 86400 seconds, a sign-in at 1000 expires at 87400.
        store.AddSession(tokenHash, userId, now + config_.tokenTtlSeconds);
        // The reply (and its join ticket's signature) is made after the commit, off the writer.
        return std::function<http::HttpReply()>([this, userId, newPlayer, token, now,
                                                 snapshot = account->state.Snapshot(),
                                                 initiated = account->state.user.IsInitiateAccount] {
            nlohmann::json reply = {
                {"error", nullptr},
                {"userId", userId},
                {"newPlayer", newPlayer},
                {"authToken", token},
                {"expiresAt", now + config_.tokenTtlSeconds},
                {"scriptData", {{"authenticateData", snapshot}, {"IsInitiateAccount", initiated}}}};
            // Without a ticket key both ticket members are left out, and the sign-in still
            // succeeds.
            if (config_.ticketKey) {
                reply["joinTicket"] =
                    trust::JoinTicket::Issue(*config_.ticketKey, userId, now, config_.ticketTtlSeconds);
                reply["joinTicketExpiresAt"] = now + config_.ticketTtlSeconds;
            }
            return Reply(200, reply);
        });
    });
}

// Gives a signed-in player a new join ticket without a new session. The ticket is signed for the
// user id found through the token, never for one named in the request.
http::HttpReply BackendService::Ticket(const http::HttpRequest& request) {
    std::int64_t now = clock_.NowSeconds();
    return InReadTransaction(pool_, [&](AccountStore& store) {
        // Comes before the key check, so a caller without a session gets 401 even on a server that
        // issues no tickets.
        const std::string userId = SignedInCaller(store, request.authorization, now);
        if (!config_.ticketKey)
            throw ApiError{503, "TICKETS_NOT_CONFIGURED", "this server has no join-ticket key"};
        return Reply(200, {{"error", nullptr},
                           {"joinTicket", trust::JoinTicket::Issue(*config_.ticketKey, userId, now,
                                                                   config_.ticketTtlSeconds)},
                           {"expiresAt", now + config_.ticketTtlSeconds}});
    });
}

// Decides whether a battle may be paid and at which rank. A valid record or a good replay returns
// the battle's id and rank, an offline battle paid as claimed returns nullopt, and the remaining
// cases throw. `attributes` is changed on the way: the proven rank replaces the claimed one and
// the proof is removed, so the rules that run next see only plain values.
std::optional<BackendService::PaidBattle> BackendService::CheckBattle(
    nlohmann::json& attributes, const std::string& userId,
    const std::optional<OfflineBattleVerdict>& offlineLog) const {
    auto record = attributes.find("record");
    if (record == attributes.end()) {
        // Only the integer 1 counts as offline; true or the text "1" does not. The contains test
        // comes first because operator[] on a missing member would add a null.
        const bool offline = attributes.contains("offline") && attributes["offline"].is_number_integer() &&
                             attributes["offline"].get<std::int64_t>() == 1;
        if (!offline)
            throw ApiError{403, "RECORD_MISSING",
                           "an online battle is paid only with the relay's signed record"};
        if (config_.verifyOffline) {
            if (!offlineLog)
                throw ApiError{403, "BATTLE_LOG_MISSING",
                               "an offline battle is paid only with its battle log"};
            // The replay ran before the transaction, and its refusal is raised only here, after
            // Event has looked for a saved reply.
            if (!offlineLog->ok())
                throw ApiError{offlineLog->httpStatus, offlineLog->code, offlineLog->message};
            // The replay's rank is paid, whatever the request claims.
            attributes["rank"] = offlineLog->rank;
            attributes.erase("battleLog");
            return PaidBattle{offlineLog->battleId, offlineLog->rank};
        }
        if (!config_.payUnverifiedOffline)
            throw ApiError{403, "OFFLINE_UNVERIFIED",
                           "this server does not pay offline battles it cannot verify"};
        Log::Info("unverified offline battle result of {0}, rank {1}", userId, attributes.value("rank", 0));
        // There is no battle id in this case, so Event stores no battle payment and recognises a
        // retry by its request key alone.
        return std::nullopt;
    }
    if (!record->is_string()) throw ApiError{400, "BAD_ATTRIBUTE", "attribute \"record\" must be a text"};
    // Tested before opening, so a server without relay keys reports its own configuration instead
    // of calling the record forged.
    if (config_.relayKeys.empty())
        throw ApiError{503, "RECORDS_NOT_CONFIGURED", "this server trusts no relay's battle records"};
    trust::BattleRecord::Verdict verdict;
    auto opened = trust::BattleRecord::Open(config_.relayKeys, record->get<std::string>(), verdict);
    if (!opened)
        throw ApiError{400, "RECORD_INVALID",
                       verdict == trust::BattleRecord::Verdict::Forged
                           ? "the battle record is not signed by a relay this server trusts"
                           : "the battle record cannot be read"};
    // The signature vouches for the battle and not for the sender, so the record must also name
    // the signed-in account.
    const trust::BattleRecord::Player* mine = opened->ForAccount(userId);
    if (!mine) throw ApiError{403, "RECORD_WRONG_ACCOUNT", "the battle record does not name this account"};
    // Ranks start at 1; a lower value means the record gives this player no placing.
    if (mine->rank < 1)
        throw ApiError{403, "RECORD_UNRANKED", "the battle record holds no rank for this account"};
    // The record's rank is paid, whatever the request claims.
    attributes["rank"] = mine->rank;
    attributes.erase("record");
    return PaidBattle{opened->battleId, mine->rank};
}

// Decodes the log's hex text and has it replayed for `userId`. Failures come back as a verdict
// instead of an exception, so that a repeated request whose reply was saved still gets that reply
// and not an error about its log.
OfflineBattleVerdict BackendService::VerifyOfflineLog(const nlohmann::json& text,
                                                      const std::string& userId) const {
    auto refuse = [](const char* message) {
        OfflineBattleVerdict v;
        v.httpStatus = 400;
        v.code = "BATTLE_LOG_INVALID";
        v.message = message;
        return v;
    };
    if (!text.is_string()) {
        OfflineBattleVerdict v = refuse("attribute \"battleLog\" must be a text");
        v.code = "BAD_ATTRIBUTE";
        return v;
    }
    const std::string& hex = text.get_ref<const std::string&>();
    // An odd number of digits would leave half a byte. The limit applies to the decoded size: four
    // digits are two bytes.
    if (hex.size() % 2 != 0 || hex.size() / 2 > config_.maxBattleLogBytes)
        return refuse("the battle log is not hexadecimal bytes within its size");
    // Accepts both letter cases and returns -1 for a character that is no hex digit.
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string bytes(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int hi = digit(hex[2 * i]), lo = digit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return refuse("the battle log is not hexadecimal bytes within its size");
        // For "a7" hi is 10 and lo is 7, so the byte is 10 * 16 + 7 = 167.
        bytes[i] = static_cast<char>(hi * 16 + lo);
    }
    OfflineBattleVerdict verdict = config_.verifyOffline(bytes, userId);
    // The battle id keys the payment and the rank sets what is paid, so a success that lacks
    // either becomes a 500 here and is not paid.
    if (verdict.ok() && (verdict.rank < 1 || verdict.battleId.empty())) {
        verdict.httpStatus = 500;
        verdict.code = "BATTLE_LOG_UNCHECKED";
        verdict.message = "the battle log's replay gave no rank";
    }
    // Tested again because the check above may just have turned a success into a failure.
    if (verdict.ok())
        Log::Info("offline battle {0} of {1} verified by replay: rank {2}", verdict.battleId, userId,
                  verdict.rank);
    else
        Log::Warning("offline battle log of {0} refused: {1} ({2})", userId, verdict.code, verdict.message);
    return verdict;
}

// Applies one game event to the caller's account. The attributes are checked first and an offline
// log is replayed outside the write transaction. The write then goes in a fixed order: session,
// account, saved reply, battle check, rules, and storing. Repeats are recognised before the rules
// run, so they change nothing.
BackendService::Answer BackendService::Event(const http::HttpRequest& request, const nlohmann::json& body) {
    std::string eventKey = *TextMember(body, "eventKey", config_.maxStringLength, true);
    nlohmann::json attributes = nlohmann::json::object();
    if (auto it = body.find("attributes"); it != body.end() && !it->is_null()) {
        if (!it->is_object()) throw ApiError{400, "BAD_FIELD", "\"attributes\" must be an object"};
        if (it->size() > kMaxAttributes) throw ApiError{400, "TOO_MANY_ATTRIBUTES", "too many attributes"};
        // Attributes are flat, each an integer or a text of limited length, so the rules never
        // meet nested values, fractions, booleans or nulls.
        for (auto a = it->begin(); a != it->end(); ++a) {
            if (a.key().size() > config_.maxStringLength)
                throw ApiError{400, "STRING_TOO_LONG", "an attribute name is too long"};
            if (a->is_string()) {
                // A battle record is a signed document, longer than the other texts.
                std::size_t limit = eventKey == "ENDGAME" && a.key() == "record"
                                        ? trust::BattleRecord::kMaxSealedLength
                                        : config_.maxStringLength;
                // Two hex digits stand for each byte: the default of 196608 bytes allows 393216
                // characters.
                if (eventKey == "ENDGAME" && a.key() == "battleLog") limit = 2 * config_.maxBattleLogBytes;
                if (a->get_ref<const std::string&>().size() > limit)
                    throw ApiError{400, "STRING_TOO_LONG",
                                   fmt::format("attribute \"{0}\" is too long", a.key())};
            } else if (!a->is_number_integer()) {
                throw ApiError{400, "BAD_ATTRIBUTE",
                               fmt::format("attribute \"{0}\" must be an integer or a text", a.key())};
            }
        }
        // Copied only after all the attributes have passed.
        attributes = *it;
    }
    if (request.idempotencyKey.size() > config_.maxStringLength)
        throw ApiError{400, "STRING_TOO_LONG", "Idempotency-Key is too long"};
    std::int64_t now = clock_.NowSeconds();
    // An offline battle's log is replayed before the write transaction (a replay takes a good
    // part of a second), for a caller whose session is checked first.
    std::optional<OfflineBattleVerdict> offlineLog;
    std::string verifiedFor;
    // A request that also carries a record is decided by the record, so its log is not replayed.
    if (eventKey == "ENDGAME" && config_.verifyOffline && attributes.contains("battleLog") &&
        !attributes.contains("record")) {
        // Uses Caller rather than SignedInCaller so that the request is not counted here; the
        // write below counts it once.
        verifiedFor = InReadTransaction(pool_, [&](AccountStore& store) {
            auto id = Caller(store, request.authorization, now);
            if (!id) throw ApiError{401, "UNAUTHORIZED", "a valid session token is required"};
            return *id;
        });
        offlineLog = VerifyOfflineLog(attributes["battleLog"], verifiedFor);
    }

    auto counted = std::make_shared<std::optional<bool>>();
    return Write([this, eventKey, claimed = std::move(attributes), authorization = request.authorization,
                  requestKey = request.idempotencyKey, now, offlineLog, verifiedFor,
                  counted](AccountStore& store) -> http::HttpReply {
        nlohmann::json attributes = claimed;  // checking a battle changes it; a run again starts over
        const std::string userId = SignedInCaller(store, authorization, now, counted.get());
        // The token is looked up a second time here, and the replay's verdict holds only for the
        // account it was made for.
        if (offlineLog && userId != verifiedFor)
            throw ApiError{401, "UNAUTHORIZED", "the session changed during the request"};
        // Loaded (and, on PostgreSQL, locked) before the saved reply is looked up: a request
        // with the same key in another process finishes first, and its reply is found here.
        auto row = store.Load(userId);
        if (!row) throw ApiError{401, "UNAUTHORIZED", "the account no longer exists"};
        std::optional<AccountStore::SavedReply> saved;
        if (!requestKey.empty()) saved = store.FindReply(userId, requestKey);
        // A battle with a record is known by the record's battle, not by the request key: paid
        // before (a retry, or the same record again), it gets the same answer and nothing more;
        // a key saved for another request never answers for it.
        const bool recorded = eventKey == "ENDGAME" && attributes.contains("record");
        // The saved status and body go out as they were, without running the rules again.
        if (saved && !recorded) return http::HttpReply{saved->status, saved->body};
        std::optional<PaidBattle> battle;
        if (eventKey == "ENDGAME") battle = CheckBattle(attributes, userId, offlineLog);
        if (battle)
            if (auto paid = store.FindBattlePayment(battle->battleId, userId))
                return http::HttpReply{200, *paid};
        // Remembered so that SaveReply is skipped below: this account already has a row for the
        // key, and the reply stored there belongs to the other request.
        const bool keySaved = saved.has_value();
        if (keySaved)
            Log::Warning(
                "{0} of {1}: request key {2} was used before for another request; battle {3} is paid "
                "by its record",
                eventKey, userId, requestKey, battle ? battle->battleId : std::string());
        StoredAccount account(row->parts, row->trophiesAt);
        AccountState& state = account.state;
        if (battle && offlineLog && offlineLog->hero != 0) {
            // The replay played the hero and level the log names: only the account's own count.
            const GsHeroData* played = state.FindHero(offlineLog->hero);
            // A log played at level 5 is refused for an account whose hero is at level 4 and
            // accepted at level 5 or above.
            if (!played || played->heroLevel < offlineLog->heroLevel)
                throw ApiError{403, "BATTLE_LOG_WRONG_HERO",
                               "the log's hero is not the account's, or not at that level"};
        }
        // A copy taken before the rules change the state; RecordLedger compares the two
        // afterwards.
        GSUserData before = state.user;
        EventOutcome outcome = rules_.Handle(eventKey, attributes, state, userId, now);
        nlohmann::json reply = {{"error", outcome.error}, {"scriptData", outcome.scriptData}};
        // A refused event leaves before anything is stored. What the rules changed is dropped with
        // the local account, and no reply is saved, so the same key can be sent again.
        if (!outcome.ok()) return Reply(outcome.httpStatus, reply);
        // The rank paid (the record's), for the client to show.
        if (battle && reply["scriptData"].is_object()) reply["scriptData"]["rank"] = battle->rank;
        // Has to return before the saves below, which would insert parts for an account that no
        // longer exists.
        if (outcome.deleteAccount) {
            store.Delete(userId);
            return Reply(200, reply);
        }
        RecordLedger(store, userId, before, state.user, eventKey, requestKey, now);
        SaveState(store, userId, account, now);
        // Turned into text once, so a retry receives exactly the bytes the first answer had.
        std::string text = reply.dump();
        // Stored in the same transaction as the new balances, so a battle is never marked as paid
        // without its reward, nor rewarded without the mark.
        if (battle) store.SaveBattlePayment(battle->battleId, userId, battle->rank, text, now);
        if (!requestKey.empty() && !keySaved) store.SaveReply(userId, requestKey, 200, text, now);
        return http::HttpReply{200, text};
    });
}

// Lists the best accounts of one country or of everyone. Only signed-in callers get the list, and
// each call counts towards their account's limit.
http::HttpReply BackendService::Leaderboard(const http::HttpRequest& request, const nlohmann::json& body) {
    std::string shortCode = *TextMember(body, "shortCode", config_.maxStringLength, true);
    int count = 100;
    if (auto it = body.find("entryCount"); it != body.end()) {
        if (!it->is_number_integer()) throw ApiError{400, "BAD_FIELD", "\"entryCount\" must be an integer"};
        // Clamped as 64 bits before narrowing, so a large number becomes 100 and does not wrap:
        // 5000 gives 100, and 0 or -3 gives 1. Without the member the count stays 100.
        count = static_cast<int>(std::clamp<std::int64_t>(it->get<std::int64_t>(), 1, 100));
    }
    std::string country;
    const std::string countryPrefix = "ZAMU.country.";
    if (shortCode.rfind(countryPrefix, 0) == 0) {
        country = shortCode.substr(countryPrefix.size());
        // "ZAMU.country.DE" gives DE; lower case and other lengths are refused. This also stops a
        // bare prefix, whose empty country the store would take to mean everyone.
        bool code = country.size() == 2 &&
                    std::all_of(country.begin(), country.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        if (!code) throw ApiError{400, "UNKNOWN_LEADERBOARD", "the country must be a two-letter code"};
    } else if (shortCode != "LEADERBOARD_TROPHIES") {
        throw ApiError{400, "UNKNOWN_LEADERBOARD", "no leaderboard has this short code"};
    }
    std::int64_t now = clock_.NowSeconds();
    return InReadTransaction(pool_, [&](AccountStore& store) {
        const std::string userId = SignedInCaller(store, request.authorization, now);
        nlohmann::json data = nlohmann::json::array();
        // The rank is the place in this list, so equal trophies still get different ranks: 500,
        // 500 and 480 are ranked 1, 2 and 3.
        int rank = 0;
        for (const auto& row : store.Leaderboard(country, count))
            data.push_back(GSLeaderboardData{row.userId, row.trophies, IsoTime(row.trophiesAt), "",
                                             row.country, row.displayName, ++rank});
        return Reply(200, {{"error", nullptr}, {"data", data}});
    });
}

// Credits a store purchase once for each order id. The receipt is verified before anything in it
// is used, then matched to the caller and to a product sold here. The receipt, the ledger row and
// the new balance are stored in one transaction.
BackendService::Answer BackendService::VerifyPurchase(const http::HttpRequest& request,
                                                      const nlohmann::json& body) {
    std::string signature = *TextMember(body, "signature", config_.maxReceiptLength, true);
    std::string signedData = *TextMember(body, "signedData", config_.maxReceiptLength, true);
    std::int64_t now = clock_.NowSeconds();
    // Returns a reply instead of throwing because these errors carry an empty "boughtItems" list,
    // which ErrorReply would not add.
    auto refuse = [](int status, const char* code, const char* message) {
        nlohmann::json b = ErrorBody(code, message);
        b["boughtItems"] = nlohmann::json::array();
        return Reply(status, b);
    };
    auto counted = std::make_shared<std::optional<bool>>();
    return Write([this, signature, signedData, now, refuse, authorization = request.authorization,
                  counted](AccountStore& store) {
        const std::string userId = SignedInCaller(store, authorization, now, counted.get());
        if (!verifier_) return refuse(503, "STORE_NOT_CONFIGURED", "this server has no store public key");
        auto purchase = verifier_->Verify(signedData, signature);
        if (!purchase) return refuse(400, "RECEIPT_INVALID", "the receipt's signature does not check");
        // A genuine receipt is not enough; it must have been issued for the account that presents
        // it.
        if (purchase->accountId != userId)
            return refuse(403, "RECEIPT_WRONG_ACCOUNT", "the receipt belongs to another account");
        const StoreCatalog::Product* product = content_.store.Find(purchase->productId);
        if (!product) return refuse(400, "UNKNOWN_PRODUCT", "the receipt's product is not sold here");
        // A purchase reads and changes only the account's balances.
        auto row = store.Load(userId, {"user"});
        if (!row) throw ApiError{401, "UNAUTHORIZED", "the account no longer exists"};
        // Naming the one loaded part again tells StoredAccount that the others were not asked for,
        // so SaveState leaves them alone.
        StoredAccount account(row->parts, row->trophiesAt, {"user"});
        AccountState& state = account.state;
        if (auto used = store.FindReceipt(purchase->orderId)) {
            // A client that lost the first answer learns that it was credited, and its balance.
            nlohmann::json b = ErrorBody("RECEIPT_USED", "the receipt was already used");
            b["boughtItems"] = nlohmann::json::array();
            // The balance is shown only when the account that used the receipt is the one asking.
            if (used->userId == userId) b["gem"] = state.user.gem;
            return Reply(409, b);
        }
        GSUserData before = state.user;
        int gems = 0;
        for (const auto& pack : content_.shop.data.gemPacks)
            if (pack.iapProductId == product->iapProductId) gems = pack.gem;
        // Added as 64 bits and capped at the 32-bit maximum: 2147483000 plus 1000 gems gives
        // 2147483647. The ledger then shows the 647 really credited.
        state.user.gem =
            static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{state.user.gem} + gems, INT32_MAX));
        store.AddReceipt(purchase->orderId, Secrets::Hash("receipt", signedData), userId, purchase->productId,
                         now);
        // The order id takes the place of the request key, so the ledger row can be traced to its
        // receipt.
        RecordLedger(store, userId, before, state.user, "PURCHASE:" + product->shortCode, purchase->orderId,
                     now);
        SaveState(store, userId, account, now);
        nlohmann::json items = nlohmann::json::array({{{"shortCode", product->shortCode}, {"quantity", 1}}});
        return Reply(200, {{"error", nullptr}, {"boughtItems", items}, {"gem", state.user.gem}});
    });
}

}  // namespace kestrel::backend
