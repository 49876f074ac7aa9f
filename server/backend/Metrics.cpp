/*
 * Keeps request counts and latencies under one mutex and writes them out as Prometheus text;
 * Record and Render may run on different threads, and a Render in progress makes Record wait.
 */
#include "server/backend/Metrics.h"

#include <fmt/format.h>

namespace kestrel::backend {

// Bounds the path label to seven values, so requests for arbitrary paths cannot grow the maps
// without end. The returned view points at a string literal and stays valid after `path` is gone.
std::string_view RequestMetrics::Known(std::string_view path) {
    for (std::string_view p :
         {"/healthz", "/metrics", "/v1/auth/device", "/v1/event", "/v1/leaderboard", "/v1/purchase/verify"})
        if (path == p) return p;
    return "other";
}

void RequestMetrics::Record(std::string_view path, int status, double seconds) {
    std::string key(Known(path));
    std::lock_guard lock(mutex_);
    ++counts_[{key, status}];
    latency_[key].Observe(seconds);
}

void RequestMetrics::Render(std::string& out) const {
    std::lock_guard lock(mutex_);
    out += "# HELP kestrel_http_requests_total Requests answered, by path and status.\n";
    out += "# TYPE kestrel_http_requests_total counter\n";
    for (const auto& [key, n] : counts_)
        out += fmt::format("kestrel_http_requests_total{{path=\"{}\",status=\"{}\"}} {}\n", key.first,
                           key.second, n);
    out += "# HELP kestrel_http_request_duration_seconds Time from a whole request to its reply, by path.\n";
    out += "# TYPE kestrel_http_request_duration_seconds histogram\n";
    for (const auto& [path, h] : latency_)
        h.Render(out, "kestrel_http_request_duration_seconds", fmt::format("path=\"{}\"", path));
}

}  // namespace kestrel::backend
