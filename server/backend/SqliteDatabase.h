/*
 * The SQLite side of the storage seam: keeps the path and sync setting that each new connection is
 * opened with.
 */
#pragma once
#include "server/backend/SqlDatabase.h"

#include <mutex>

namespace kestrel::backend {

class SqliteDatabase : public SqlDatabase {
public:
    SqliteDatabase(std::string path, bool syncFull) : path_(std::move(path)), syncFull_(syncFull) {}
    std::unique_ptr<SqlConnection> Connect() override;
    std::string Describe() const override { return "sqlite:" + path_; }
    SqlDialect dialect() const override { return SqlDialect::Sqlite; }

private:
    std::string path_;
    bool syncFull_;
    // One per database object, so only connections made by the same object queue on it.
    std::mutex writeLock_;
};

}  // namespace kestrel::backend
