/*
 * Wraps one compiled SQLite query that is bound, stepped and read row by row. Step returns true
 * while there is a row for the column readers and false at the end, and ResetForUse prepares the
 * same statement for another round. Failed prepare, bind and step calls become SqlError, the last
 * two marking lock conflicts as busy.
 */
#include "server/backend/SqliteStatement.h"

#include "server/backend/SqlError.h"

#include <sqlite3.h>

#include <string>

namespace kestrel::backend {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (rc != SQLITE_OK) throw SqlError(std::string("prepare failed: ") + sqlite3_errmsg(db_));
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::Check(int rc, const char* what) {
    if (rc == SQLITE_OK) return;
    bool busy = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
    throw SqlError(std::string(what) + ": " + sqlite3_errmsg(db_), busy);
}

void SqliteStatement::ResetForUse() {
    sqlite3_reset(stmt_);
    // A reset alone keeps old values, so a parameter left unbound would reuse the previous one
    // instead of NULL.
    sqlite3_clear_bindings(stmt_);
    done_ = false;
}

SqlStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value), "bind");
    return *this;
}

SqlStatement& SqliteStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may die after this call.
    Check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT), "bind");
    return *this;
}

bool SqliteStatement::Step() {
    if (done_) return false;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    // Set on errors too: stepping a finished statement again would rerun the query.
    done_ = true;
    if (rc == SQLITE_DONE) return false;
    bool busy = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
    std::string message = std::string("step: ") + sqlite3_errmsg(db_);
    sqlite3_reset(stmt_);
    throw SqlError(message, busy);
}

std::int64_t SqliteStatement::ColumnInt(int column) { return sqlite3_column_int64(stmt_, column); }

std::string SqliteStatement::ColumnText(int column) {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)) : std::string();
}

bool SqliteStatement::ColumnIsNull(int column) { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

}  // namespace kestrel::backend
