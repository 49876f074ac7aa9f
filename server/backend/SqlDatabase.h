#pragma once
#include "server/backend/SqlConnection.h"

#include <memory>
#include <string>

namespace kestrel::backend {

// The storage seam: SQLite or PostgreSQL, each implementing the same three interfaces.
class SqlDatabase {
public:
    virtual ~SqlDatabase() = default;
    virtual std::unique_ptr<SqlConnection> Connect() = 0;
    // For logs: the engine and the place, never credentials.
    virtual std::string Describe() const = 0;

    virtual SqlDialect dialect() const = 0;

    // "sqlite:PATH", or a PostgreSQL URL "postgres://..." / "postgresql://...". `syncFull`: a
    // commit is durable on disk before it returns (SQLite synchronous=FULL, PostgreSQL
    // synchronous_commit=on); otherwise a crash of the process keeps it but a power loss may not.
    static std::unique_ptr<SqlDatabase> Open(const std::string& url, bool syncFull);
};

}  // namespace kestrel::backend
