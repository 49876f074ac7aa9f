#pragma once
// The engine log: one process-wide logger with levels, an on/off switch and a capture for tests.
#include <fmt/format.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

class Log {
public:
    static void Write(LogLevel level, std::string_view message);

    template <class... A>
    static void Debug(fmt::format_string<A...> f, A&&... args) { Write(LogLevel::Debug, fmt::format(f, std::forward<A>(args)...)); }
    template <class... A>
    static void Info(fmt::format_string<A...> f, A&&... args) { Write(LogLevel::Info, fmt::format(f, std::forward<A>(args)...)); }
    template <class... A>
    static void Warning(fmt::format_string<A...> f, A&&... args) { Write(LogLevel::Warning, fmt::format(f, std::forward<A>(args)...)); }
    template <class... A>
    static void Error(fmt::format_string<A...> f, A&&... args) { Write(LogLevel::Error, fmt::format(f, std::forward<A>(args)...)); }

    // Engine log output on or off (captures still see every message).
    static void SetEnabled(bool enabled);
    static bool Enabled();
    // Messages below this level are dropped everywhere.
    static void SetLevel(LogLevel level);
    static LogLevel Level();
};

// Records every message written while it lives; nested captures each see everything.
class LogCapture {
public:
    struct Entry {
        LogLevel level;
        std::string message;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> Entries() const;
    // Number of messages containing `text` (at `level`, or any level when omitted).
    std::size_t Count(std::string_view text) const;
    std::size_t Count(LogLevel level, std::string_view text) const;
    bool Contains(std::string_view text) const { return Count(text) > 0; }
    void Clear();

private:
    friend class Log;
    void Add(LogLevel level, std::string_view message);
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace kestrel
