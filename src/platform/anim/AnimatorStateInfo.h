#pragma once
// What an Animator reports about the current (or next) state of a layer.
#include <string>
#include <string_view>

namespace kestrel {

struct AnimatorStateInfo {
    bool valid = false;          // false for a layer that does not exist or has no next state
    std::string name;
    float normalizedTime = 0;    // 0 at entry, 1 after one length; keeps growing after that
    float length = 0;            // seconds at speed 1
    float speed = 1;
    bool loop = false;

    bool IsName(std::string_view stateName) const { return valid && name == stateName; }
};

}  // namespace kestrel
