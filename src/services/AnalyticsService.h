#pragma once
// The analytics sink: named events with named parameters, written as JSON lines, one
// object per line: {"seq":N,"time":T,"event":"NAME","params":{...}} (seq counts every
// event handed in, so a gap shows a line that could not be written; time is the world
// time the caller passes). Each line is flushed as it is written. The file lives in the
// user's data folder unless one is given; past maxFileBytes it is moved to "<file>.1"
// (replacing an older one) and a new file begins.
//
// CheckDependencies() tells whether events can be stored (the folder exists or can be
// made and the file opens for appending). A failed write is logged once, until a write
// succeeds again; the caller never sees it.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kestrel {

using AnalyticsValue = std::variant<std::int64_t, double, std::string>;

struct AnalyticsParameter {
    std::string name;
    AnalyticsValue value;
};

enum class DependencyStatus { Available, UnavailableNoFolder, UnavailableNotWritable };

class AnalyticsService {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr std::uintmax_t kDefaultMaxFileBytes = 8u << 20;

    // The service's own names for its standard events and parameters.
    static constexpr const char* kEventAppOpen = "app_open";
    static constexpr const char* kEventTutorialBegin = "tutorial_begin";
    static constexpr const char* kEventTutorialComplete = "tutorial_complete";
    static constexpr const char* kParameterItemId = "item_id";
    static constexpr const char* kParameterLevel = "level";

    // Events to kFileName in the user's data folder (none when it cannot be found).
    AnalyticsService();
    explicit AnalyticsService(std::filesystem::path file);
    ~AnalyticsService();
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    DependencyStatus CheckDependencies();
    static const char* StatusName(DependencyStatus status);

    // While collection is off, events are counted but not stored.
    void SetAnalyticsCollectionEnabled(bool enabled) { collecting_ = enabled; }
    bool collectionEnabled() const { return collecting_; }

    // True when the line was written.
    bool LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters, double worldTime);
    bool LogEvent(std::string_view name, double worldTime) { return LogEvent(name, {}, worldTime); }

    const std::filesystem::path& file() const { return file_; }
    std::uint64_t sequence() const { return sequence_; }
    void SetMaxFileBytes(std::uintmax_t bytes) { maxFileBytes_ = bytes; }

private:
    bool Write(const std::string& line);
    void ReportFailure(const std::string& why);
    void Close();

    std::filesystem::path file_;
    std::FILE* out_ = nullptr;
    bool collecting_ = true;
    bool failureReported_ = false;
    std::uint64_t sequence_ = 0;
    std::uintmax_t maxFileBytes_ = kDefaultMaxFileBytes;
};

}  // namespace kestrel
