/*
 * Keeps a list of the grass and player colliders inside the trigger and passes entries and exits
 * on to the characters concerned. Enter and stay share Handle, where the list makes repeated
 * events for one collider count once. Exit reacts only to colliders found in the list.
 */
#include "character/PlayerSensor.h"

#include "character/PlayerManager.h"
#include "foundation/TagContant.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

#include <algorithm>

namespace kestrel {

void PlayerSensor::OnInitiate(PlayerManager& manager) {
    BasePlayerComponent::OnInitiate(manager);
    const bool on = manager.IsMineNotBot();
    // Disabled components still hear their triggers: the volume goes too.
    for (Collider* c : gameObject().GetComponents<Collider>()) c->SetEnabled(on);
    SetEnabled(on);
}

void PlayerSensor::Handle(Collider& other) {
    if (!enabled()) return;
    // A collider destroyed while inside leaves an empty Ref; these are dropped so they do not pile
    // up.
    std::erase_if(listCollider, [](const Ref<Collider>& c) { return !c; });
    for (auto& c : listCollider) {
        if (c.get() == &other) return;
    }
    PlayerManager* self = PlayerMgr();
    // Leaving before the collider is listed lets a later stay event try again once there is a
    // manager.
    if (!self) return;
    if (other.CompareTag(TagContant::GRASS)) {
        listCollider.emplace_back(&other);
        self->OnEnterGrass(other);
    } else if (other.CompareTag(TagContant::PLAYER)) {
        listCollider.emplace_back(&other);
        PlayerManager* seen = other.gameObject().GetComponent<PlayerManager>();
        // The hero's own collider can be inside the volume too and must not mark him as seen.
        if (seen && seen != self) seen->IsInOtherSensor(true);
    }
}

void PlayerSensor::OnTriggerEnter(Collider& other) { Handle(other); }
void PlayerSensor::OnTriggerStay(Collider& other) { Handle(other); }

void PlayerSensor::OnTriggerExit(Collider& other) {
    auto it = std::find_if(listCollider.begin(), listCollider.end(),
                           [&](const Ref<Collider>& c) { return c.get() == &other; });
    if (it == listCollider.end()) return;
    // Erased before the manager check, so the entry goes even when there is nobody to tell.
    listCollider.erase(it);
    PlayerManager* self = PlayerMgr();
    if (!self) return;
    if (other.CompareTag(TagContant::GRASS)) {
        self->OnExitGrass(other);
    } else if (other.CompareTag(TagContant::PLAYER)) {
        PlayerManager* seen = other.gameObject().GetComponent<PlayerManager>();
        if (seen && seen != self) seen->isInOtherSensor = false;
    }
}

}  // namespace kestrel
