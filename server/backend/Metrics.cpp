#include "server/backend/Metrics.h"

#include <fmt/format.h>

namespace kestrel::backend {

void Histogram::Observe(double seconds) {
    std::lock_guard lock(mutex_);
    std::size_t i = 0;
    while (i < kBounds.size() && seconds > kBounds[i]) ++i;
    ++counts_[i];
    sum_ += seconds;
    ++total_;
}

void Histogram::Render(std::string& out, std::string_view name, std::string_view labels) const {
    std::lock_guard lock(mutex_);
    const std::string sep = labels.empty() ? "" : ",";
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i < kBounds.size(); ++i) {
        cumulative += counts_[i];
        out += fmt::format("{}_bucket{{{}{}le=\"{}\"}} {}\n", name, labels, sep, kBounds[i], cumulative);
    }
    cumulative += counts_[kBounds.size()];
    out += fmt::format("{}_bucket{{{}{}le=\"+Inf\"}} {}\n", name, labels, sep, cumulative);
    const std::string braces = labels.empty() ? "" : fmt::format("{{{}}}", labels);
    out += fmt::format("{}_sum{} {}\n{}_count{} {}\n", name, braces, sum_, name, braces, total_);
}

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
