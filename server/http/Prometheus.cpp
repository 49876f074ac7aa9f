/*
 * Writes metrics as Prometheus text, each function appending to the caller's string. Histogram
 * files each observation under a single bound and adds the buckets up only when rendering, with
 * one mutex guarding both sides.
 */
#include "server/http/Prometheus.h"

#include <fmt/format.h>

namespace kestrel::http {

void AppendCounter(std::string& out, std::string_view name, std::string_view help, std::uint64_t value) {
    out += fmt::format("# HELP {0} {1}\n# TYPE {0} counter\n{0} {2}\n", name, help, value);
}

void AppendGauge(std::string& out, std::string_view name, std::string_view help, double value) {
    out += fmt::format("# HELP {0} {1}\n# TYPE {0} gauge\n{0} {2}\n", name, help, value);
}

void Histogram::Observe(double seconds) {
    std::lock_guard lock(mutex_);
    // Bounds are inclusive: 0.001 stops at index 3, while 3.0 passes all 14 and lands in the +Inf
    // slot.
    std::size_t i = 0;
    while (i < kBounds.size() && seconds > kBounds[i]) ++i;
    ++counts_[i];
    sum_ += seconds;
    ++total_;
}

void Histogram::Render(std::string& out, std::string_view name, std::string_view labels) const {
    std::lock_guard lock(mutex_);
    const std::string sep = labels.empty() ? "" : ",";
    // Each printed bucket includes the smaller ones, so the +Inf line equals _count.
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

void Histogram::RenderWithHelp(std::string& out, std::string_view name, std::string_view help) const {
    // Takes no lock itself, since Render locks the same non-recursive mutex.
    out += fmt::format("# HELP {0} {1}\n# TYPE {0} histogram\n", name, help);
    Render(out, name, "");
}

}  // namespace kestrel::http
