#pragma once
// One layer of a controller: its states, the state it starts in (the first when
// `defaultState` is empty) and its transitions, tried in the order written (any-state
// transitions before those of the current state).
#include "platform/anim/AnimatorState.h"
#include "platform/anim/AnimatorTransition.h"
#include "platform/base/Json.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kestrel {

struct AnimatorLayer {
    std::string name;
    std::string defaultState;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    // Filled in when the controller is loaded.
    int defaultIndex = 0;
    std::map<std::string, int, std::less<>> stateIndex;
    std::vector<int> anyStateTransitions;               // indices into transitions
    std::vector<std::vector<int>> transitionsFromState;  // per state, indices into transitions

    // Index of the named state, or -1.
    int FindState(std::string_view stateName) const {
        auto it = stateIndex.find(stateName);
        return it == stateIndex.end() ? -1 : it->second;
    }
};
KESTREL_RECORD(AnimatorLayer, name, defaultState, states, transitions)

}  // namespace kestrel
