#pragma once
// Keeps the colliders inside the hero's item-detection volume; items leave the list when
// they leave the volume.
#include "character/BasePlayerComponent.h"
#include "platform/core/Ref.h"

#include <vector>

namespace kestrel {

class Collider;

class DetectItemOnMap : public BasePlayerComponent {
public:
    std::vector<Ref<Collider>> listCollider;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

}  // namespace kestrel
