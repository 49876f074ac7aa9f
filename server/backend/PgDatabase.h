#pragma once
#include "server/backend/SqlDatabase.h"

#include <string>

namespace kestrel::backend {

// PostgreSQL through libpq: one server connection per SqlConnection, statements prepared once per
// connection ("?" placeholders become $1, $2, ...), values sent and read as text.
class PgDatabase : public SqlDatabase {
public:
    // `url`: a libpq URL, postgres://[user[:password]@][host][:port][/dbname][?param=value...].
    PgDatabase(std::string url, bool syncFull) : url_(std::move(url)), syncFull_(syncFull) {}
    std::unique_ptr<SqlConnection> Connect() override;
    std::string Describe() const override;
    SqlDialect dialect() const override { return SqlDialect::Postgres; }

    // `sql` with each "?" outside quotes replaced by $1, $2, ...; `count` receives how many.
    static std::string NumberPlaceholders(std::string_view sql, int& count);
    // The URL without its password, for logs.
    static std::string WithoutPassword(const std::string& url);

private:
    std::string url_;
    bool syncFull_;
};

}  // namespace kestrel::backend
