#pragma once
#include "server/backend/SqlConnection.h"

#include <string>

namespace kestrel::backend {

// Brings the database to the newest schema at start; each step runs once, in order.
class Schema {
public:
    static int LatestVersion();
    // Returns the version the database had before. `upTo` stops at that version (tests of a
    // step's data move); -1 = the newest.
    static int Migrate(SqlConnection& db, int upTo = -1);
    // A step written for SQLite as PostgreSQL runs it.
    static std::string ForPostgres(const std::string& sql);
};

}  // namespace kestrel::backend
