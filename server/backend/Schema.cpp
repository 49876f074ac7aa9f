/*
 * Holds the tables as an ordered list of SQL steps and applies those a database still lacks. The
 * number in schema_version is how many steps have run, so it is also the index of the next one.
 * Migrate runs the missing steps and stores the new number in one transaction, so a failure in the
 * middle keeps neither.
 */
#include "server/backend/Schema.h"

#include <vector>

namespace kestrel::backend {

namespace {
const std::vector<const char*>& Migrations() {
    // The position is the version: steps[0] leads to version 1. New steps go at the end; an edit
    // to an earlier one never reaches a database that has already passed it.
    static const std::vector<const char*> steps = {
        // 1: accounts, sessions, the currency ledger, used receipts, answered requests.
        R"sql(
CREATE TABLE accounts (
  user_id      TEXT PRIMARY KEY,
  device_hash  TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL,
  country      TEXT NOT NULL DEFAULT '',
  trophies     INTEGER NOT NULL DEFAULT 0,
  initiated    INTEGER NOT NULL DEFAULT 0,
  trophies_at  INTEGER NOT NULL DEFAULT 0,
  state        TEXT NOT NULL,
  created_at   INTEGER NOT NULL,
  updated_at   INTEGER NOT NULL
);
CREATE INDEX accounts_board ON accounts(initiated, trophies DESC, trophies_at);
CREATE INDEX accounts_country_board ON accounts(country, initiated, trophies DESC, trophies_at);
CREATE TABLE sessions (
  token_hash TEXT PRIMARY KEY,
  user_id    TEXT NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE INDEX sessions_user ON sessions(user_id);
CREATE INDEX sessions_expiry ON sessions(expires_at);
CREATE TABLE ledger (
  id          INTEGER PRIMARY KEY,
  user_id     TEXT NOT NULL,
  currency    TEXT NOT NULL,
  delta       INTEGER NOT NULL,
  balance     INTEGER NOT NULL,
  reason      TEXT NOT NULL,
  request_key TEXT NOT NULL DEFAULT '',
  at          INTEGER NOT NULL
);
CREATE INDEX ledger_user ON ledger(user_id, id);
CREATE TABLE receipts (
  order_id   TEXT PRIMARY KEY,
  data_hash  TEXT NOT NULL,
  user_id    TEXT NOT NULL,
  product_id TEXT NOT NULL,
  at         INTEGER NOT NULL
);
CREATE TABLE requests (
  user_id     TEXT NOT NULL,
  request_key TEXT NOT NULL,
  status      INTEGER NOT NULL,
  body        TEXT NOT NULL,
  at          INTEGER NOT NULL,
  PRIMARY KEY (user_id, request_key)
);
)sql",
        // 2: battles paid, once per battle and account, with the reply that was given.
        R"sql(
CREATE TABLE battle_payments (
  battle_id TEXT NOT NULL,
  user_id   TEXT NOT NULL,
  rank      INTEGER NOT NULL,
  body      TEXT NOT NULL,
  at        INTEGER NOT NULL,
  PRIMARY KEY (battle_id, user_id)
);
)sql",
    };
    return steps;
}
}  // namespace

int Schema::LatestVersion() {
    return static_cast<int>(Migrations().size());
}

// A database at version 1 runs steps[1] alone, stores 2 and returns 1; a new one runs both steps
// and returns 0.
int Schema::Migrate(SqlConnection& db) {
    // Begun before the version is read: on SQLite this takes the write lock, so a second process
    // starting up waits, then reads the new number and runs nothing.
    db.Begin();
    try {
        db.ExecuteScript("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        auto& read = db.Prepare("SELECT version FROM schema_version");
        int version = 0;
        bool hasRow = read.Step();
        if (hasRow) version = static_cast<int>(read.ColumnInt(0));
        const auto& steps = Migrations();
        for (int v = version; v < static_cast<int>(steps.size()); ++v) db.ExecuteScript(steps[v]);
        // A new database has no row for an UPDATE to change, so the first run inserts it. A
        // version above the latest runs no step and is left as it is.
        if (!hasRow) {
            db.Prepare("INSERT INTO schema_version (version) VALUES (?)")
                .Bind(1, std::int64_t{LatestVersion()})
                .Step();
        } else if (version < LatestVersion()) {
            db.Prepare("UPDATE schema_version SET version = ?").Bind(1, std::int64_t{LatestVersion()}).Step();
        }
        db.Commit();
        return version;
    } catch (...) {
        db.Rollback();
        throw;
    }
}

}  // namespace kestrel::backend
