#pragma once
#include <stdexcept>
#include <string>

namespace kestrel::backend {

// A storage failure. `busy` marks a lock that did not clear in time (worth a 503, not a 500).
class SqlError : public std::runtime_error {
public:
    SqlError(const std::string& message, bool busy = false) : std::runtime_error(message), busy_(busy) {}
    bool busy() const { return busy_; }

private:
    bool busy_;
};

}  // namespace kestrel::backend
