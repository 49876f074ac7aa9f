#pragma once
#include "server/backend/SqlConnection.h"

#include <memory>
#include <string>

namespace kestrel::backend {

// The storage seam: SQLite now; another engine implements the same three interfaces.
class SqlDatabase {
public:
    virtual ~SqlDatabase() = default;
    virtual std::unique_ptr<SqlConnection> Connect() = 0;
    // For logs: the engine and the place, never credentials.
    virtual std::string Describe() const = 0;

    // "sqlite:PATH"; "postgres://..." is answered with a clear "not built" error.
    static std::unique_ptr<SqlDatabase> Open(const std::string& url, bool syncFull);
};

}  // namespace kestrel::backend
