/*
 * Implements SQL connections and statements on libpq. Prepare numbers the placeholders, prepares
 * the text on the server once and caches the statement; the caller binds values and calls Step,
 * which runs the query the first time and afterwards walks the rows already fetched. Results go
 * through Check, which turns a failure into an SqlError whose kind comes from the server's
 * SQLSTATE. A lost connection is reopened only outside a transaction, and that empties the cache.
 */
#include "server/backend/PgDatabase.h"

#include "server/backend/SqlError.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>
#include <map>
#include <vector>

namespace kestrel::backend {

namespace {

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The kind decides what GroupCommitter does next: a conflict reruns the batch, a duplicate reruns
// one request. 40001 is a serialization failure, 40P01 a deadlock and 23505 a unique violation.
// Classes 57 and 08 are matched by their first two characters, so 08006 becomes Busy.
SqlError::Kind KindOf(const char* sqlState) {
    if (!sqlState) return SqlError::Kind::Busy;  // no answer from the server: the connection is gone
    const std::string_view state(sqlState);
    if (state == "40001" || state == "40P01") return SqlError::Kind::Conflict;
    if (state == "23505") return SqlError::Kind::Duplicate;
    // Lock timeout, statement timeout, too many connections, server shutting down or unreachable.
    if (state == "55P03" || state == "57014" || state == "53300" || state.substr(0, 2) == "57" ||
        state.substr(0, 2) == "08")
        return SqlError::Kind::Busy;
    return SqlError::Kind::Other;
}

// Throws unless `r` finished well; `what` names the step for the message.
void Check(PGconn* conn, const Result& r, const char* what) {
    // libpq can return no result at all, for instance when memory runs out; that counts as a fatal
    // error, and the message then comes from the connection.
    ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    const char* state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
    std::string message = r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    throw SqlError(std::string(what) + ": " + message, KindOf(state));
}

class PgStatement : public SqlStatement {
public:
    PgStatement(PGconn*& conn, std::string name, int params)
        : conn_(conn), name_(std::move(name)), values_(static_cast<std::size_t>(params)) {}

    void ResetForUse() {
        result_.reset();
        executed_ = false;
        row_ = -1;
        rows_ = 0;
        // A parameter left unbound is therefore sent as an empty string, not as NULL and not as
        // the value of the previous use.
        for (auto& v : values_) v.clear();
    }
    SqlStatement& Bind(int index, std::int64_t value) override {
        Slot(index) = std::to_string(value);
        return *this;
    }
    SqlStatement& Bind(int index, std::string_view text) override {
        // Sent as a C string: a NUL inside would silently cut the value short.
        if (text.find('\0') != std::string_view::npos) throw SqlError("bind: a text holds a NUL byte");
        Slot(index) = std::string(text);
        return *this;
    }
    // The first call sends the query and fetches the whole result; row_ then moves from -1 to 0.
    // For two rows the calls return true, true, false, and for a command without rows the first
    // call already returns false. executed_ is set before sending, so a failed statement is not
    // sent again until ResetForUse.
    bool Step() override {
        if (!executed_) {
            executed_ = true;
            std::vector<const char*> values;
            values.reserve(values_.size());
            for (const auto& v : values_) values.push_back(v.c_str());
            result_.reset(PQexecPrepared(conn_, name_.c_str(), static_cast<int>(values.size()), values.data(),
                                         nullptr, nullptr, 0));
            try {
                Check(conn_, result_, "step");
            } catch (...) {
                result_.reset();
                throw;
            }
            rows_ = PQntuples(result_.get());
            // The count comes as text and is empty for commands that have none, which parses as 0.
            changes_ = std::strtoll(PQcmdTuples(result_.get()), nullptr, 10);
        }
        if (row_ < rows_) ++row_;
        return row_ < rows_;
    }
    // NULL and a read outside the rows both arrive as empty text and give 0; use ColumnIsNull to
    // tell NULL from a stored zero.
    std::int64_t ColumnInt(int column) override {
        const char* text = Value(column);
        std::int64_t value = 0;
        std::from_chars(text, text + std::strlen(text), value);
        return value;
    }
    std::string ColumnText(int column) override { return Value(column); }
    bool ColumnIsNull(int column) override {
        return !result_ || row_ >= rows_ || PQgetisnull(result_.get(), row_, column);
    }
    std::int64_t changes() const { return changes_; }

private:
    // Parameters count from 1, so index 1 is values_[0].
    std::string& Slot(int index) {
        if (index < 1 || index > static_cast<int>(values_.size())) throw SqlError("bind: no such parameter");
        return values_[static_cast<std::size_t>(index - 1)];
    }
    const char* Value(int column) {
        if (!result_ || row_ < 0 || row_ >= rows_ || column >= PQnfields(result_.get())) return "";
        return PQgetvalue(result_.get(), row_, column);
    }

    // A reference to the owning connection's pointer, so a statement must not outlive its
    // PgConnection.
    PGconn*& conn_;
    std::string name_;
    std::vector<std::string> values_;
    Result result_;
    int row_ = -1;
    int rows_ = 0;
    bool executed_ = false;
    std::int64_t changes_ = 0;
};

class PgConnection : public SqlConnection {
public:
    PgConnection(const std::string& url, bool syncFull) : syncFull_(syncFull) {
        conn_ = PQconnectdb(url.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
            // The destructor does not run when a constructor throws, so the handle is freed here,
            // after its message has been copied.
            PQfinish(conn_);
            conn_ = nullptr;
            while (!message.empty() && message.back() == '\n') message.pop_back();
            throw SqlError(
                "cannot connect to PostgreSQL " + PgDatabase::WithoutPassword(url) + ": " + message, true);
        }
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);  // notices are not errors
        Configure();
    }
    ~PgConnection() override {
        cache_.clear();
        PQfinish(conn_);
    }
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // The returned statement belongs to the cache. Preparing the same text again resets and
    // returns the same object, so finish reading its rows first; a reconnect destroys it. Names
    // come from a counter that is not reset, so they do not repeat on this object.
    SqlStatement& Prepare(std::string_view sql) override {
        if (!open_) Revive();
        auto it = cache_.find(sql);
        if (it == cache_.end()) {
            int params = 0;
            std::string text = PgDatabase::NumberPlaceholders(sql, params);
            std::string name = "k" + std::to_string(++prepared_);
            Result r(PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr));
            Check(conn_, r, "prepare");
            it = cache_.emplace(std::string(sql), std::make_unique<PgStatement>(conn_, name, params)).first;
        }
        it->second->ResetForUse();
        last_ = it->second.get();
        return *it->second;
    }
    void ExecuteScript(std::string_view sql) override {
        if (!open_) Revive();
        // Makes Changes() report this script instead of the last prepared statement. When the text
        // holds several commands, PQexec returns the result of the last one.
        last_ = nullptr;
        Result r(PQexec(conn_, std::string(sql).c_str()));
        Check(conn_, r, "sql");
        scriptChanges_ = std::strtoll(PQcmdTuples(r.get()), nullptr, 10);
    }
    void Begin() override {
        Revive();
        // At this level each statement sees rows committed before it began. GroupCommitter relies
        // on that when it reruns a request after a duplicate key: a snapshot held for the whole
        // transaction would still hide the other row.
        ExecuteScript("BEGIN ISOLATION LEVEL READ COMMITTED");
        writing_ = open_ = true;
    }
    void BeginRead() override {
        Revive();
        // Every query in the transaction reads from one snapshot, so several reads agree with each
        // other even while writers commit.
        ExecuteScript("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        writing_ = false;
        open_ = true;
    }
    void Commit() override {
        // Cleared before COMMIT is sent, so that even after a failed commit the next statement may
        // reopen the connection.
        writing_ = open_ = false;
        Result r(PQexec(conn_, "COMMIT"));
        Check(conn_, r, "commit");
        // COMMIT of a transaction that had failed answers ROLLBACK, not an error.
        if (std::strcmp(PQcmdStatus(r.get()), "COMMIT") != 0)
            throw SqlError("commit: the transaction had failed and was rolled back");
    }
    void Rollback() override {
        writing_ = open_ = false;
        if (PQstatus(conn_) != CONNECTION_OK) return;  // the server ended it with the connection
        // A failed COMMIT may already have ended the transaction, so a Rollback after it finds
        // nothing to do.
        if (PQtransactionStatus(conn_) == PQTRANS_IDLE) return;
        Result r(PQexec(conn_, "ROLLBACK"));
        Check(conn_, r, "rollback");
    }
    std::int64_t Changes() override { return last_ ? last_->changes() : scriptChanges_; }
    SqlDialect dialect() const override { return SqlDialect::Postgres; }
    bool LocksRowsOnRead() const override { return writing_; }

private:
    void Configure() {
        // Every value is exchanged as text in UTC; the durability follows the caller's choice.
        ExecuteScript(
            std::string("SET client_encoding = 'UTF8'; SET TIME ZONE 'UTC'; SET synchronous_commit = ") +
            (syncFull_ ? "on" : "off"));
    }
    // A connection the server dropped (a restart, an idle timeout) is opened again between
    // transactions, never inside one (its statements would run outside it); its prepared
    // statements went with it.
    void Revive() {
        if (PQstatus(conn_) == CONNECTION_OK) return;
        // Reconnects with the original parameters in the same handle. The new session has none of
        // the earlier settings, so Configure has to run again.
        PQreset(conn_);
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
        if (PQstatus(conn_) != CONNECTION_OK)
            throw SqlError(std::string("PostgreSQL connection lost: ") + PQerrorMessage(conn_), true);
        cache_.clear();
        last_ = nullptr;
        Configure();
    }

    PGconn* conn_ = nullptr;
    bool syncFull_;
    bool writing_ = false;
    bool open_ = false;  // inside a transaction
    int prepared_ = 0;
    // Keyed by the caller's text, with its `?` still in place; std::less<> allows a lookup by
    // string_view without building a string.
    std::map<std::string, std::unique_ptr<PgStatement>, std::less<>> cache_;
    PgStatement* last_ = nullptr;
    std::int64_t scriptChanges_ = 0;
};

}  // namespace

std::unique_ptr<SqlConnection> PgDatabase::Connect() {
    return std::make_unique<PgConnection>(url_, syncFull_);
}

std::string PgDatabase::Describe() const {
    return WithoutPassword(url_);
}

// Turns `a = ? AND b = '?' AND c = ?` into `a = $1 AND b = '?' AND c = $2` with count 2. A doubled
// quote inside a literal closes and reopens it at once, so the state stays right.
std::string PgDatabase::NumberPlaceholders(std::string_view sql, int& count) {
    std::string out;
    out.reserve(sql.size() + 16);
    count = 0;
    char quote = 0;
    for (char ch : sql) {
        if (quote) {
            if (ch == quote) quote = 0;
            out += ch;
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
            out += ch;
        } else if (ch == '?') {
            out += '$';
            out += std::to_string(++count);
        } else {
            out += ch;
        }
    }
    return out;
}

std::string PgDatabase::WithoutPassword(const std::string& url) {
    std::string out = url;
    auto scheme = out.find("://");
    if (scheme != std::string::npos) {
        // user:password@ before the host
        auto at = out.find('@', scheme + 3);
        auto end = out.find_first_of("/?", scheme + 3);
        // An @ after the first / or ? belongs to the path or the parameters, not to the login.
        // With a login, user:pw@host becomes user:***@host; without a colon there is no password
        // to replace.
        if (at != std::string::npos && (end == std::string::npos || at < end)) {
            auto colon = out.find(':', scheme + 3);
            if (colon != std::string::npos && colon < at)
                out = out.substr(0, colon) + ":***" + out.substr(at);
        }
    }
    // password=... among the parameters
    for (auto p = out.find("password="); p != std::string::npos; p = out.find("password=", p + 1)) {
        if (p > 0 && out[p - 1] != '?' && out[p - 1] != '&' && out[p - 1] != ' ') continue;
        auto value = p + 9;
        auto end = out.find_first_of("& ", value);
        // Turns `password=abc&x=1` into `password=***&x=1`; the search goes on from p + 1, so it
        // does not find the same place again.
        out = out.substr(0, value) + "***" + (end == std::string::npos ? "" : out.substr(end));
    }
    return out;
}

}  // namespace kestrel::backend
