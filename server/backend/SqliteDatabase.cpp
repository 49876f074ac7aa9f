/*
 * Opens SQLite connections and, in SqlDatabase::Open, picks the engine from the start of the URL.
 */
#include "server/backend/SqliteDatabase.h"

#include "server/backend/PgDatabase.h"
#include "server/backend/SqlError.h"
#include "server/backend/SqliteConnection.h"

namespace kestrel::backend {

std::unique_ptr<SqlConnection> SqliteDatabase::Connect() {
    // Connections keep a pointer to writeLock_, so this database must outlive them.
    return std::make_unique<SqliteConnection>(path_, syncFull_, &writeLock_);
}

std::unique_ptr<SqlDatabase> SqlDatabase::Open(const std::string& url, bool syncFull) {
    const std::string sqlite = "sqlite:";
    // A bare "sqlite:" has no path and falls through to the error below.
    if (url.rfind(sqlite, 0) == 0 && url.size() > sqlite.size())
        return std::make_unique<SqliteDatabase>(url.substr(sqlite.size()), syncFull);
    if (url.rfind("postgres://", 0) == 0 || url.rfind("postgresql://", 0) == 0)
        return std::make_unique<PgDatabase>(url, syncFull);
    throw SqlError("unknown --db value (expected sqlite:PATH or postgres://...)");
}

}  // namespace kestrel::backend
