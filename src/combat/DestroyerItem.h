#pragma once
// A breakable piece of scenery: anything tagged "DealDamage" that touches it breaks it
// (with its destroy effect for 1 s) and is itself told to go (a bullet is destroyed).
#include "foundation/TemplateType.h"
#include "platform/core/Component.h"

namespace kestrel {

class DestroyerItem : public Component {
public:
    static constexpr float kEffectSeconds = 1.0f;
    TemplateType destroyTemplateType = TemplateType::fx_mischief_disappear;

    void OnTriggerEnter(Collider& other) override;
};

}  // namespace kestrel
