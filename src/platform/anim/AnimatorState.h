#pragma once
// One state of a layer: {"name": "BT_Attack_Bomb", "length": 0.6, "loop": false, "speed": 1}.
// `length` is the motion's length in seconds at speed 1; the state's normalised time grows
// by speed / length per second (past 1 for a state that has run its length or looped).
#include "platform/base/Json.h"

#include <string>

namespace kestrel {

struct AnimatorState {
    std::string name;
    float length = 1;
    bool loop = false;
    float speed = 1;
};
KESTREL_RECORD(AnimatorState, name, length, loop, speed)

}  // namespace kestrel
