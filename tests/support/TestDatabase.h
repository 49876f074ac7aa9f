#pragma once
// A database of its own for one test: a temporary SQLite file, or a fresh schema on the
// PostgreSQL server named by $KESTREL_TEST_POSTGRES (scripts/with-postgres.sh starts one).
#include "server/backend/PgDatabase.h"
#include "server/backend/SqlDatabase.h"

#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace kestrel::test {

enum class TestEngine { Sqlite, Postgres };

inline const char* EngineName(TestEngine e) {
    return e == TestEngine::Sqlite ? "Sqlite" : "Postgres";
}

// The PostgreSQL server for tests, or "" when none is given.
inline std::string TestPostgresUrl() {
    const char* url = std::getenv("KESTREL_TEST_POSTGRES");
    return url ? std::string(url) : std::string();
}

inline constexpr const char* kNoPostgres =
    "no PostgreSQL server for tests: set KESTREL_TEST_POSTGRES=postgresql://... or run the suite "
    "through scripts/test.sh (it starts one with scripts/with-postgres.sh)";

// The engine the integration tests run on: $KESTREL_TEST_STORE=postgres, or SQLite.
inline TestEngine IntegrationEngine() {
    const char* store = std::getenv("KESTREL_TEST_STORE");
    return store && std::string(store) == "postgres" ? TestEngine::Postgres : TestEngine::Sqlite;
}

class TestDatabase {
public:
    // For Postgres, check TestPostgresUrl() first (the test skips without it).
    explicit TestDatabase(TestEngine engine) : engine_(engine) {
        static std::atomic<int> counter{0};
        const std::string name = "kestrel_t" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        if (engine == TestEngine::Sqlite) {
            path_ = std::filesystem::temp_directory_path() / (name + ".db");
            Remove();
            url_ = "sqlite:" + path_.string();
            return;
        }
        const std::string server = TestPostgresUrl();
        admin_ = std::make_unique<backend::PgDatabase>(server, false);
        schema_ = name;
        auto c = admin_->Connect();
        c->ExecuteScript("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE; CREATE SCHEMA " + schema_);
        url_ = server + (server.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" +
               schema_;
    }
    ~TestDatabase() {
        if (engine_ == TestEngine::Sqlite) {
            Remove();
            return;
        }
        try {
            admin_->Connect()->ExecuteScript("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
        } catch (...) {
            // the throw-away server goes with the suite anyway
        }
    }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // The --db value of this database.
    const std::string& url() const { return url_; }
    // The SQLite file ("" for PostgreSQL).
    std::string path() const { return path_.string(); }
    TestEngine engine() const { return engine_; }
    std::unique_ptr<backend::SqlDatabase> Open(bool syncFull = false) const {
        return backend::SqlDatabase::Open(url_, syncFull);
    }

private:
    void Remove() {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_.string() + suffix);
    }
    TestEngine engine_;
    std::filesystem::path path_;
    std::string url_;
    std::string schema_;
    std::unique_ptr<backend::PgDatabase> admin_;
};

}  // namespace kestrel::test
