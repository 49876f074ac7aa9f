#pragma once
// Switches all UI input of the world on or off (at once or after a delay); kept across
// scene loads. The world has one pointer dispatcher (its UISystem), so there is never a
// second one to remove after a load.
#include "foundation/SingletonComponent.h"

namespace kestrel {

class InputManager : public SingletonComponent<InputManager> {
public:
    void Initiate() override;
    void SetEnable(bool enabled);
    void SetEnable(bool enabled, float delaySeconds);
};

}  // namespace kestrel
