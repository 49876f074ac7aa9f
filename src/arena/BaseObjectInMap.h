#pragma once
// A map object that reacts while the local hero's sensor is inside it (bushes, houses).
#include "character/IObjectInMap.h"
#include "platform/core/Component.h"

namespace kestrel {

class BaseObjectInMap : public Component, public IObjectInMap {
public:
    void EnableEffect() override {}
    void DisableEffect() override {}
};

}  // namespace kestrel
