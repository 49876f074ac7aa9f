/*
 * Runs SQL on one SQLite handle, with a cache of prepared statements keyed by their text. Writers
 * in a process queue on the shared mutex before asking SQLite for its write lock, and hold it from
 * Begin until Commit or Rollback. Read transactions do not take the mutex.
 */
#include "server/backend/SqliteConnection.h"

#include "server/backend/SqlError.h"

#include <sqlite3.h>

namespace kestrel::backend {

SqliteConnection::SqliteConnection(const std::string& path, bool syncFull, std::mutex* writeLock)
    : writeLock_(writeLock) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // A failed open may still leave a handle, which holds the message and must be closed.
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqlError("cannot open SQLite database " + path + ": " + message);
    }
    sqlite3_busy_timeout(db_, 5000);
    ExecuteScript("PRAGMA journal_mode=WAL;");
    ExecuteScript(syncFull ? "PRAGMA synchronous=FULL;" : "PRAGMA synchronous=NORMAL;");
    ExecuteScript("PRAGMA foreign_keys=ON;");
}

SqliteConnection::~SqliteConnection() {
    Unlock();
    // Statements go before the handle, since sqlite3_close refuses to close while any is
    // unfinalized.
    cache_.clear();
    sqlite3_close(db_);
}

SqlStatement& SqliteConnection::Prepare(std::string_view sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end())
        it = cache_.emplace(std::string(sql), std::make_unique<SqliteStatement>(db_, sql)).first;
    it->second->ResetForUse();
    return *it->second;
}

void SqliteConnection::ExecuteScript(std::string_view sql) {
    char* error = nullptr;
    int rc = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw SqlError("sql: " + message, rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    }
}

void SqliteConnection::Unlock() {
    // locked_ is set only when there is a mutex, so this also works without one or when called
    // twice.
    if (locked_) writeLock_->unlock();
    locked_ = false;
}

void SqliteConnection::Begin() {
    if (writeLock_ && !locked_) {
        writeLock_->lock();
        locked_ = true;
    }
    try {
        ExecuteScript("BEGIN IMMEDIATE");
    } catch (...) {
        Unlock();
        throw;
    }
}
void SqliteConnection::BeginRead() {
    ExecuteScript("BEGIN DEFERRED");
}

void SqliteConnection::Commit() {
    for (auto& [text, statement] : cache_) statement->ResetForUse();  // no read left open across the commit
    // If this throws, the mutex is still held, so the caller must follow with Rollback.
    ExecuteScript("COMMIT");
    Unlock();
}

void SqliteConnection::Rollback() {
    try {
        // SQLite ends the transaction itself on some errors, and a ROLLBACK would then fail.
        if (!sqlite3_get_autocommit(db_)) ExecuteScript("ROLLBACK");
    } catch (...) {
        Unlock();
        throw;
    }
    Unlock();
}

std::int64_t SqliteConnection::Changes() {
    return sqlite3_changes64(db_);
}

}  // namespace kestrel::backend
