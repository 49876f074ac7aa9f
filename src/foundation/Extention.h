#pragma once
// Delayed calls as routines of a component: they stop with the component's routines.
#include "platform/core/Component.h"

#include <functional>

namespace kestrel {

class Extention {
public:
    // Runs `action` once after `seconds` of scaled time; dropped if `owner` stops its
    // routines, is deactivated or destroyed first. Returns the routine (0 if not started).
    static RoutineId DelayCall(Component& owner, float seconds, std::function<void()> action);
};

}  // namespace kestrel
