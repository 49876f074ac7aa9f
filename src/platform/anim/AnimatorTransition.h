#pragma once
// One transition of a layer, from a named state or (anyState: true) from any state:
//   {"from": "Empty", "to": "BT_Attack_Bomb", "conditions": [...], "duration": 0.1}
//   {"from": "BT_Attack_Bomb", "to": "Empty", "exitTime": 1, "duration": 0.1}
//   {"anyState": true, "to": "Empty", "conditions": [{"parameter": "cancle_skill"}]}
// It may start once every condition holds and, with an exit time, once the source state's
// normalised time has reached it. `duration` is in seconds; during it the layer is in
// transition and its current state is still the source. An any-state transition does not
// restart the state it leads to unless canTransitionToSelf is set.
#include "platform/anim/AnimatorCondition.h"
#include "platform/base/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrel {

struct AnimatorTransition {
    std::string from;
    bool anyState = false;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    std::optional<float> exitTime;
    float duration = 0;
    bool canTransitionToSelf = false;

    // Filled in when the controller is loaded (-1 = any state).
    int fromIndex = -1;
    int toIndex = -1;
};
KESTREL_RECORD(AnimatorTransition, from, anyState, to, conditions, exitTime, duration, canTransitionToSelf)

}  // namespace kestrel
