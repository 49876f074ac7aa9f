#pragma once
// One parameter of an animator controller, as authored:
//   {"name": "speed_move", "type": "float", "defaultValue": 0}
//   {"name": "attack_bomb", "type": "trigger"}
// `type` is "float", "bool" or "trigger"; `defaultValue` is a number for floats and a
// boolean for bools and triggers (absent: 0 / false).
#include "platform/base/Json.h"

#include <string>

namespace kestrel {

enum class AnimatorParameterType { Float, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    std::string type = "float";
    nlohmann::json defaultValue;

    // Filled in when the controller is loaded.
    AnimatorParameterType kind = AnimatorParameterType::Float;
    float defaultFloat = 0;
    bool defaultBool = false;
};
KESTREL_RECORD(AnimatorParameter, name, type, defaultValue)

}  // namespace kestrel
