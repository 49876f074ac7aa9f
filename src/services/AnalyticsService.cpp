/*
 * Appends events as JSON lines to one file that is opened when first needed and then kept open.
 * LogEvent numbers the event and builds its line; Write moves a full file aside, reopens if
 * necessary, then writes and flushes. CheckDependencies opens the same handle in advance and also
 * creates a missing folder, which Write does not do.
 */
#include "services/AnalyticsService.h"

#include "platform/base/DataFolder.h"
#include "platform/base/Log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kestrel {

AnalyticsService::AnalyticsService() {
    if (auto folder = DataFolder::Resolve()) file_ = *folder / kFileName;
}

AnalyticsService::AnalyticsService(std::filesystem::path file) : file_(std::move(file)) {}

AnalyticsService::~AnalyticsService() { Close(); }

void AnalyticsService::Close() {
    if (out_) std::fclose(out_);
    out_ = nullptr;
}

const char* AnalyticsService::StatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableNoFolder: return "UnavailableNoFolder";
        case DependencyStatus::UnavailableNotWritable: return "UnavailableNotWritable";
    }
    return "?";
}

DependencyStatus AnalyticsService::CheckDependencies() {
    if (file_.empty()) return DependencyStatus::UnavailableNoFolder;
    if (out_) return DependencyStatus::Available;
    if (file_.has_parent_path() && !DataFolder::Ensure(file_.parent_path())) return DependencyStatus::UnavailableNoFolder;
    out_ = std::fopen(file_.c_str(), "ab");
    return out_ ? DependencyStatus::Available : DependencyStatus::UnavailableNotWritable;
}

bool AnalyticsService::LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters, double worldTime) {
    // Counted before the collection test, so an event dropped while collection is off still leaves
    // a gap in the numbers.
    const std::uint64_t seq = ++sequence_;
    if (!collecting_) return false;
    // An explicit object, so an event without parameters gets {} and not null. Of two parameters
    // with the same name, the later value stays.
    nlohmann::json params = nlohmann::json::object();
    for (const AnalyticsParameter& p : parameters) {
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    }
    nlohmann::json line = {{"seq", seq}, {"time", worldTime}, {"event", std::string(name)}, {"params", std::move(params)}};
    // Text from outside (names typed by players) may not be UTF-8; it must not cost the event.
    return Write(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

bool AnalyticsService::Write(const std::string& line) {
    if (file_.empty()) {
        ReportFailure("there is no data folder");
        return false;
    }
    std::error_code ec;
    if (maxFileBytes_ > 0) {
        const std::uintmax_t size = std::filesystem::file_size(file_, ec);
        // With a limit of 100 bytes and 90 in the file, a 10-byte line still fits and an 11-byte
        // one starts a new file. A size that cannot be read, as before the file exists, skips the
        // move.
        if (!ec && size + line.size() > maxFileBytes_) {
            // Closed first, because an open handle would go on writing to the renamed file.
            Close();
            std::filesystem::path old = file_;
            old += ".1";
            std::filesystem::rename(file_, old, ec);
        }
    }
    if (!out_) out_ = std::fopen(file_.c_str(), "ab");
    if (!out_) {
        ReportFailure(std::strerror(errno));
        return false;
    }
    if (std::fwrite(line.data(), 1, line.size(), out_) != line.size() || std::fflush(out_) != 0) {
        // Read before Close, whose fclose may change errno. Closing makes the next event try a
        // fresh open.
        const std::string why = std::strerror(errno);
        Close();
        ReportFailure(why);
        return false;
    }
    failureReported_ = false;
    return true;
}

void AnalyticsService::ReportFailure(const std::string& why) {
    if (failureReported_) return;
    failureReported_ = true;
    Log::Error("Analytics: events cannot be written to \"{0}\": {1}", file_.string(), why);
}

}  // namespace kestrel
