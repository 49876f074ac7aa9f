#pragma once
#include "server/backend/SqlConnection.h"
#include "server/backend/SqliteStatement.h"

#include <map>
#include <memory>
#include <string>

struct sqlite3;

namespace kestrel::backend {

class SqliteConnection : public SqlConnection {
public:
    SqliteConnection(const std::string& path, bool syncFull);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    SqlStatement& Prepare(std::string_view sql) override;
    void ExecuteScript(std::string_view sql) override;
    void Begin() override;
    void Commit() override;
    void Rollback() override;
    std::int64_t Changes() override;

private:
    sqlite3* db_ = nullptr;
    std::map<std::string, std::unique_ptr<SqliteStatement>, std::less<>> cache_;
};

}  // namespace kestrel::backend
