#pragma once
// Source of frame times for MainLoop.
namespace kestrel {

class Clock {
public:
    virtual ~Clock() = default;
    // Waits (or not) for the next frame and returns its length in seconds.
    virtual float NextFrame() = 0;
};

}  // namespace kestrel
