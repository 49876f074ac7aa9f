#pragma once
#include "server/backend/SqlConnection.h"
#include "server/backend/SqliteStatement.h"

#include <map>
#include <mutex>
#include <memory>
#include <string>

struct sqlite3;

namespace kestrel::backend {

class SqliteConnection : public SqlConnection {
public:
    // `writeLock` (may be null) is shared by the connections of one process: SQLite admits one
    // writer at a time, and waiting on a mutex is cheaper than its busy-handler sleeps.
    SqliteConnection(const std::string& path, bool syncFull, std::mutex* writeLock = nullptr);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    SqlStatement& Prepare(std::string_view sql) override;
    void ExecuteScript(std::string_view sql) override;
    void Begin() override;
    void BeginRead() override;
    void Commit() override;
    void Rollback() override;
    std::int64_t Changes() override;
    SqlDialect dialect() const override { return SqlDialect::Sqlite; }

private:
    void Unlock();
    sqlite3* db_ = nullptr;
    std::mutex* writeLock_ = nullptr;
    bool locked_ = false;
    std::map<std::string, std::unique_ptr<SqliteStatement>, std::less<>> cache_;
};

}  // namespace kestrel::backend
