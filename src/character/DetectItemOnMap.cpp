/*
 * Tracks colliders in the detection volume through checked handles, listing a collider once
 * however often it enters.
 */
#include "character/DetectItemOnMap.h"

#include "foundation/TagContant.h"
#include "platform/physics/Collider.h"

namespace kestrel {

void DetectItemOnMap::OnTriggerEnter(Collider& other) {
    // A collider destroyed inside the volume leaves an empty handle behind; clearing these on
    // entry keeps them from piling up.
    std::erase_if(listCollider, [](const Ref<Collider>& c) { return !c; });
    for (auto& c : listCollider) {
        if (c.get() == &other) return;
    }
    listCollider.emplace_back(&other);
}

void DetectItemOnMap::OnTriggerExit(Collider& other) {
    if (!other.CompareTag(TagContant::ITEM_ON_MAP)) return;
    std::erase_if(listCollider, [&](const Ref<Collider>& c) { return !c || c.get() == &other; });
}

}  // namespace kestrel
