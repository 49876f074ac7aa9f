#pragma once
// A bush: characters entering it hide (DoInvisible) and show again when they leave; it
// turns see-through (alpha 0.3 in 0.15 s, its shadow darker) while the local hero is in it.
// Hiding is tried on entering only (our triggers report every step while they overlap), so
// an enemy revealed by a hero's sensor stays visible until it leaves the bush and comes back.
#include "arena/BaseObjectInMap.h"
#include "platform/base/Color.h"
#include "platform/core/Ref.h"

namespace kestrel {

class Collider;
class DiscRenderer;
class Renderer;

class GrassObject : public BaseObjectInMap {
public:
    static constexpr float kSeeThroughAlpha = 0.3f;
    static constexpr float kFadeSeconds = 0.15f;

    Ref<Renderer> render;
    Ref<DiscRenderer> shadow;
    Color defaultColor;
    float shadowAlpha = 1;

    void EnableEffect() override;
    void DisableEffect() override;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void FadeTo(float alpha);
};

}  // namespace kestrel
