#pragma once
// A house door's trigger. A character (tag "Player") entering from the `enterDirection`
// side hides the house's roof; anything leaving towards that side shows it again.
#include "foundation/DirectEnter.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/vec3.hpp>

namespace kestrel {

class Collider;
class HouseObject;

class Door : public Component {
public:
    using DirectEnter = kestrel::DirectEnter;

    Ref<HouseObject> houseMgr;
    DirectEnter enterDirection = DirectEnter::none;

    // Whether an offset d = position - door lies on the entering side.
    static bool IsEnterSide(DirectEnter direction, glm::vec3 d);

    void Awake() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    HouseObject* House();
};

}  // namespace kestrel
