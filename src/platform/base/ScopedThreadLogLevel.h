#pragma once
// Drops messages below `level` written by the calling thread while it lives, whatever the
// process-wide level; other threads log as before. A server running game code for one request
// (a battle replayed to check it) keeps that code's chatter out of its own log this way.
#include "platform/base/Log.h"

namespace kestrel {

class ScopedThreadLogLevel {
public:
    explicit ScopedThreadLogLevel(LogLevel level);
    ~ScopedThreadLogLevel();
    ScopedThreadLogLevel(const ScopedThreadLogLevel&) = delete;
    ScopedThreadLogLevel& operator=(const ScopedThreadLogLevel&) = delete;

private:
    int previous_;
};

}  // namespace kestrel
