/*
 * Gives a hero its sensor and auto-target children and its disguise component, all linked to the
 * same manager. The children are created inactive, filled and linked, and switched on only at the
 * end.
 */
#include "character/PerceptionParts.h"

#include "character/PlayerAutoTarget.h"
#include "character/PlayerManager.h"
#include "character/PlayerMischief.h"
#include "character/PlayerSensor.h"
#include "foundation/TagContant.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/visual/DiscRenderer.h"

namespace kestrel {

namespace {

// A child built inactive, so its parts wake up with their links in place.
GameObject& InactiveChild(GameObject& hero, const char* name) {
    GameObject& child = hero.world().CreateObject(name);
    child.SetActive(false);
    child.transform().SetParent(&hero.transform(), false);
    return child;
}

}  // namespace

void PerceptionParts::Attach(GameObject& hero, PlayerManager& manager) {
    GameObject& sensorObject = InactiveChild(hero, "Sensor");
    sensorObject.AddComponent<SphereCollider>(PlayerSensor::size).SetTrigger(true);
    sensorObject.AddComponent<PlayerSensor>().SetPlayerMgr(&manager);

    GameObject& targetObject = InactiveChild(hero, "AutoTarget");
    targetObject.AddComponent<CapsuleCollider>(PlayerAutoTarget::RADIUS, kTargetCapsuleHeight).SetTrigger(true);
    GameObject& marker = hero.world().CreateObject("TargetShadow");
    marker.transform().SetParent(&targetObject.transform(), false);
    marker.transform().SetLocalPosition({0.0f, 0.03f, 0.0f});
    // The ring's axis is Z, so a quarter turn about X lays it flat, just above the height of the
    // hero's origin.
    marker.transform().SetEulerAngles({90.0f, 0.0f, 0.0f});
    auto& ring = marker.AddComponent<DiscRenderer>();
    ring.axis = MeshBuilder::Axis::Z;
    // PlayerAutoTarget scales the marker by 1.3 at rest, so the ring is seen from 0.585 to 0.78
    // units.
    ring.radius = 0.6f;
    ring.innerRadius = 0.45f;
    ring.sortingOrder = -1;
    ring.SetColor({1.0f, 0.2f, 0.2f, 0.9f});
    auto& autoTarget = targetObject.AddComponent<PlayerAutoTarget>();
    autoTarget.transTargetShadow = marker.ref();
    // The hero's body collider must already exist here; the auto-target compares against it to
    // ignore its own hero.
    autoTarget.minePlayerCollider = Ref<Collider>(hero.GetComponent<Collider>());
    autoTarget.SetPlayerMgr(&manager);

    hero.AddComponent<PlayerMischief>().SetPlayerMgr(&manager);

    // Activation comes last because PlayerAutoTarget::Awake scales and hides the marker through
    // transTargetShadow, which would still be empty if it woke earlier.
    sensorObject.SetActive(true);
    targetObject.SetActive(true);
}

}  // namespace kestrel
