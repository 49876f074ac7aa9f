#pragma once
// Prometheus text exposition: the few metric kinds the servers publish.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace kestrel::http {

inline constexpr std::string_view kPrometheusContentType = "text/plain; version=0.0.4";

// Appends one metric with its HELP and TYPE lines.
void AppendCounter(std::string& out, std::string_view name, std::string_view help, std::uint64_t value);
void AppendGauge(std::string& out, std::string_view name, std::string_view help, double value);

// A latency histogram: counts per upper bound (seconds), their sum. Thread-safe.
class Histogram {
public:
    static constexpr std::array<double, 14> kBounds = {0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01,
                                                       0.025,  0.05,    0.1,    0.25,  0.5,    1.0,   2.5};
    void Observe(double seconds);
    // Appends the _bucket, _sum and _count lines of `name` with `labels` ("" or `a="b",...`).
    void Render(std::string& out, std::string_view name, std::string_view labels) const;
    // Appends HELP, TYPE and the lines of an unlabelled histogram.
    void RenderWithHelp(std::string& out, std::string_view name, std::string_view help) const;

private:
    mutable std::mutex mutex_;
    std::array<std::uint64_t, kBounds.size() + 1> counts_{};  // the last is +Inf
    double sum_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace kestrel::http
