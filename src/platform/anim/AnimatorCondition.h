#pragma once
// One condition of a transition:
//   {"parameter": "attack_bomb", "mode": "if"}
//   {"parameter": "speed_move", "mode": "greater", "threshold": 0.1}
// Modes: "if" (bool true or trigger set), "ifNot" (bool false), "greater" and "less"
// (float strictly above / below `threshold`).
#include "platform/base/Json.h"

#include <string>

namespace kestrel {

enum class AnimatorConditionMode { If, IfNot, Greater, Less };

struct AnimatorCondition {
    std::string parameter;
    std::string mode = "if";
    float threshold = 0;

    // Filled in when the controller is loaded.
    int parameterIndex = -1;
    AnimatorConditionMode modeKind = AnimatorConditionMode::If;
};
KESTREL_RECORD(AnimatorCondition, parameter, mode, threshold)

}  // namespace kestrel
