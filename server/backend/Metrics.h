#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace kestrel::backend {

// A latency histogram in the Prometheus style: counts per upper bound (seconds), their sum.
class Histogram {
public:
    static constexpr std::array<double, 12> kBounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                       0.05,   0.1,   0.25,   0.5,   1.0,  2.5};
    void Observe(double seconds);
    // Appends the _bucket, _sum and _count lines of `name` with `labels` ("" or `a="b",...`).
    void Render(std::string& out, std::string_view name, std::string_view labels) const;

private:
    mutable std::mutex mutex_;
    std::array<std::uint64_t, kBounds.size() + 1> counts_{};  // the last is +Inf
    double sum_ = 0;
    std::uint64_t total_ = 0;
};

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
    std::map<std::string, Histogram> latency_;
};

}  // namespace kestrel::backend
