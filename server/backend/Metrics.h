#pragma once
#include "server/http/Prometheus.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace kestrel::backend {

// Requests by path and status, and their latency, for the /metrics page.
class RequestMetrics {
public:
    // Paths the service answers keep their name; anything else counts as "other".
    void Record(std::string_view path, int status, double seconds);
    void Render(std::string& out) const;

private:
    static std::string_view Known(std::string_view path);
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, int>, std::uint64_t> counts_;
    std::map<std::string, http::Histogram> latency_;
};

}  // namespace kestrel::backend
