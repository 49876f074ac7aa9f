/*
 * Filters log messages by level, hands them to registered captures and then prints them to stderr
 * through spdlog, as plain or JSON lines. A message has to pass both the process-wide level and
 * the calling thread's own floor. Captures are served before the output switch is looked at, so
 * they still see messages while printing is off. The switch, the format flag and the global level
 * are atomics; the capture list has its own mutex.
 */
#include "platform/base/Log.h"
#include "platform/base/LogJson.h"
#include "platform/base/ScopedThreadLogLevel.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>

namespace kestrel {
namespace {

std::atomic<bool> g_enabled{true};
std::atomic<bool> g_json{false};
std::atomic<int> g_level{static_cast<int>(LogLevel::Info)};
// Starts at Debug, so the global level alone decides until a ScopedThreadLogLevel raises it.
thread_local int t_level = static_cast<int>(LogLevel::Debug);  // this thread's own floor

// Built on first use, as are the list and the logger below, so logging from another file's static
// initialiser works.
std::mutex& CapturesMutex() {
    static std::mutex m;
    return m;
}
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> v;
    return v;
}

spdlog::logger& Logger() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = std::make_shared<spdlog::logger>("kestrel",
                                                  std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        l->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        // spdlog lets everything through, because Log::Write has already filtered by level.
        l->set_level(spdlog::level::trace);
        return l;
    }();
    return *logger;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return spdlog::level::debug;
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
    }
    // Reached only by a value outside the four listed levels.
    return spdlog::level::info;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    if (static_cast<int>(level) < g_level.load() || static_cast<int>(level) < t_level) return;
    {
        // Held over the whole loop, so a capture can't unregister and be destroyed while Add runs
        // on it. Add then takes the capture's own mutex, always in this order.
        std::lock_guard lock(CapturesMutex());
        for (LogCapture* c : Captures()) c->Add(level, message);
    }
    if (!g_enabled.load()) return;
    if (g_json.load())
        Logger().log(ToSpd(level), "{}", log_json::Quote(message));
    else
        Logger().log(ToSpd(level), "{}", message);
}

void log_json::SetLines(bool on) {
    g_json = on;
    if (on)
        Logger().set_pattern(R"({"time":"%Y-%m-%dT%H:%M:%S.%eZ","level":"%l","message":%v})",
                             spdlog::pattern_time_type::utc);
    else
        Logger().set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
}

std::string log_json::Quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char ch : text) {
        // Plain char may be signed, which would make UTF-8 bytes from 0x80 up negative and so
        // smaller than 0x20. As unsigned values they pass through unchanged.
        auto u = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20 || u == 0x7f)
                    out += fmt::format("\\u{:04x}", u);
                else
                    out += ch;
        }
    }
    out += '"';
    return out;
}

void Log::SetEnabled(bool enabled) {
    g_enabled = enabled;
}
bool Log::Enabled() {
    return g_enabled.load();
}
void Log::SetLevel(LogLevel level) {
    g_level = static_cast<int>(level);
}
LogLevel Log::Level() {
    return static_cast<LogLevel>(g_level.load());
}

LogCapture::LogCapture() {
    std::lock_guard lock(CapturesMutex());
    Captures().push_back(this);
}

// Waits for a Write that is handing out a message, then takes this capture off the list before its
// entries are destroyed.
LogCapture::~LogCapture() {
    std::lock_guard lock(CapturesMutex());
    auto& v = Captures();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void LogCapture::Add(LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex_);
    entries_.push_back({level, std::string(message)});
}

// Returns a copy made under the lock, so the caller can walk it while other threads keep logging.
std::vector<LogCapture::Entry> LogCapture::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

// Counts messages, not occurrences: one that holds the text twice counts once. An empty text
// matches each message.
std::size_t LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.message.find(text) != std::string::npos;
    }));
}

std::size_t LogCapture::Count(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.level == level && e.message.find(text) != std::string::npos;
    }));
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

// Saves the floor before replacing it, so scopes can nest. An inner scope may also lower the
// floor, as the new level replaces the old one rather than combining with it.
ScopedThreadLogLevel::ScopedThreadLogLevel(LogLevel level) : previous_(t_level) {
    t_level = static_cast<int>(level);
}

// Restores the floor of the thread it runs on, so the object must end on the thread that made it,
// and nested ones in reverse order.
ScopedThreadLogLevel::~ScopedThreadLogLevel() {
    t_level = previous_;
}

}  // namespace kestrel
