#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel::backend {

// A prepared statement with "?" placeholders (bound from 1); columns are read from 0.
class SqlStatement {
public:
    virtual ~SqlStatement() = default;
    virtual SqlStatement& Bind(int index, std::int64_t value) = 0;
    virtual SqlStatement& Bind(int index, std::string_view text) = 0;
    // Runs or advances; true while a row is available.
    virtual bool Step() = 0;
    virtual std::int64_t ColumnInt(int column) = 0;
    virtual std::string ColumnText(int column) = 0;
    virtual bool ColumnIsNull(int column) = 0;
};

}  // namespace kestrel::backend
