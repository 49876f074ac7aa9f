#pragma once
// Guards for tests that switch the engine log: each sets the switch or level for its scope and
// puts back what was there before when the scope ends, also when a failed ASSERT returns early,
// so one test's quiet log never leaks into the next.
#include "platform/base/Log.h"

namespace kestrel::test {

// Engine log output on or off while it lives (captures still see every message).
class ScopedLogOutput {
public:
    explicit ScopedLogOutput(bool enabled) : was_(Log::Enabled()) { Log::SetEnabled(enabled); }
    ~ScopedLogOutput() { Log::SetEnabled(was_); }
    ScopedLogOutput(const ScopedLogOutput&) = delete;
    ScopedLogOutput& operator=(const ScopedLogOutput&) = delete;

private:
    bool was_;
};

// Messages below `level` are dropped while it lives.
class ScopedLogLevel {
public:
    explicit ScopedLogLevel(LogLevel level) : was_(Log::Level()) { Log::SetLevel(level); }
    ~ScopedLogLevel() { Log::SetLevel(was_); }
    ScopedLogLevel(const ScopedLogLevel&) = delete;
    ScopedLogLevel& operator=(const ScopedLogLevel&) = delete;

private:
    LogLevel was_;
};

}  // namespace kestrel::test
