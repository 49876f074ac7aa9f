#pragma once
#include <stdexcept>
#include <string>

namespace kestrel::backend {

// A storage failure. `busy` marks a lock that did not clear in time or a lost connection (worth a
// 503, not a 500). `conflict` marks a transaction the database aborted against another one (a
// deadlock or a serialization failure): run again from its start, it may succeed. `duplicate`
// marks a unique key another transaction inserted first.
class SqlError : public std::runtime_error {
public:
    enum class Kind { Other, Busy, Conflict, Duplicate };
    SqlError(const std::string& message, bool busy = false)
        : std::runtime_error(message), kind_(busy ? Kind::Busy : Kind::Other) {}
    SqlError(const std::string& message, Kind kind) : std::runtime_error(message), kind_(kind) {}
    bool busy() const { return kind_ == Kind::Busy; }
    bool conflict() const { return kind_ == Kind::Conflict; }
    bool duplicate() const { return kind_ == Kind::Duplicate; }
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

}  // namespace kestrel::backend
