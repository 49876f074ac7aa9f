#pragma once
// The local human's hero's close-range sense, on its own trigger object: enemies inside it
// cannot hide in grass from this player (a hidden one shows 0.15 s later), and a bush it
// touches turns see-through. Switched off on every other character.
#include "character/BasePlayerComponent.h"
#include "platform/core/Ref.h"

#include <vector>

namespace kestrel {

class Collider;

class PlayerSensor : public BasePlayerComponent {
public:
    static constexpr float size = 2.0f;

    std::vector<Ref<Collider>> listCollider;

    void OnInitiate(PlayerManager& manager) override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void Handle(Collider& other);
};

}  // namespace kestrel
