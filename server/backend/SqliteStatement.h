/*
 * Declares a prepared statement that owns its SQLite handle and finalizes it on destruction, hence
 * no copying. The connection is borrowed and also supplies the error texts.
 */
#pragma once
#include "server/backend/SqlStatement.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kestrel::backend {

class SqliteStatement : public SqlStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement() override;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void ResetForUse();
    SqlStatement& Bind(int index, std::int64_t value) override;
    SqlStatement& Bind(int index, std::string_view text) override;
    bool Step() override;
    std::int64_t ColumnInt(int column) override;
    std::string ColumnText(int column) override;
    bool ColumnIsNull(int column) override;

private:
    void Check(int rc, const char* what);
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    // Once set, Step returns false without touching SQLite until ResetForUse clears it.
    bool done_ = false;
};

}  // namespace kestrel::backend
