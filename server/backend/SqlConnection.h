#pragma once
#include "server/backend/SqlStatement.h"

#include <cstdint>
#include <string_view>

namespace kestrel::backend {

// Where the SQL of two engines differs (row locks, upserts), the store asks which one it talks to.
enum class SqlDialect { Sqlite, Postgres };

// One connection, used by one worker at a time. Everything outside input goes through Prepare.
class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    // A cached statement, reset and unbound; valid until the next Prepare of the same text.
    virtual SqlStatement& Prepare(std::string_view sql) = 0;
    // Fixed text only (schema, pragmas): no parameters.
    virtual void ExecuteScript(std::string_view sql) = 0;
    // A writing transaction. SQLite takes its one write lock at once, so two writers never deadlock
    // on an upgrade; PostgreSQL locks rows as they are written or read with FOR UPDATE.
    virtual void Begin() = 0;
    // A read-only transaction: a consistent snapshot without the write lock; end it with Commit.
    virtual void BeginRead() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // Rows changed by the last statement.
    virtual std::int64_t Changes() = 0;
    virtual SqlDialect dialect() const = 0;
    // True inside a writing transaction of an engine that locks rows: a row read to be changed is
    // read with FOR UPDATE, so that another process's transaction waits for this one.
    virtual bool LocksRowsOnRead() const { return false; }
};

}  // namespace kestrel::backend
