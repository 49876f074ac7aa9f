/*
 * Decides from trigger events whether a house's roof is hidden, by comparing the other collider's
 * position with the door's. Entering and leaving use the same side test, so someone who leaves the
 * trigger into the house changes nothing and the roof stays hidden.
 */
#include "arena/Door.h"

#include "arena/HouseObject.h"
#include "foundation/TagContant.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

namespace kestrel {

bool Door::IsEnterSide(DirectEnter direction, glm::vec3 d) {
    switch (direction) {
        case DirectEnter::follow_x: return d.x < 0;
        case DirectEnter::opposite_x: return d.x > 0;
        case DirectEnter::follow_z: return d.z < 0;
        case DirectEnter::opposite_z: return d.z > 0;
        case DirectEnter::none: return false;
    }
    return false;
}

// Looks the house up among the parents only while houseMgr is unset, and keeps what it finds; a
// failed search is repeated on the next call.
HouseObject* Door::House() {
    if (!houseMgr) {
        if (HouseObject* found = gameObject().GetComponentInParent<HouseObject>()) houseMgr = Ref<HouseObject>(found);
    }
    return houseMgr.get();
}

void Door::Awake() { House(); }

void Door::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(TagContant::PLAYER)) return;
    if (!IsEnterSide(enterDirection, other.transform().position() - transform().position())) return;
    if (HouseObject* house = House()) house->EnableEffect();
}

void Door::OnTriggerExit(Collider& other) {
    if (!IsEnterSide(enterDirection, other.transform().position() - transform().position())) return;
    if (HouseObject* house = House()) house->DisableEffect();
}

}  // namespace kestrel
