#pragma once
// The ears of the world: positional sources are heard from this object's position, with
// its right axis as the right ear. When several are enabled the latest enabled one
// listens (the local hero's listener takes over from the camera's, and gives it back
// when it goes).
#include "platform/core/Component.h"

namespace kestrel {

class AudioListener : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace kestrel
