#pragma once
// The shrinking zone. Hidden and idle until the master announces its centre; then its safe
// sphere starts at MAX_SCALE (+ the centre's distance from the origin / 10) and shrinks
// linearly over SECOND_TIME_DURATION until MIN_SCALE. Characters leaving the sphere are
// told SetOutsideMap(true) (their owner then deals the zone's damage), entering it false.
//
// The object's scale on x multiplies the sphere's radius (GetMapRange), so a scene scales
// the zone object until its starting range covers the map; the ring (outline) and the disc
// (outlineMask) are separate objects drawn at the same world radius, and the edge (a glowing
// wall on the current radius, pulsing, with the ground outside washed red) is a third.
#include "battle/IBattleZone.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/vec3.hpp>

#include <vector>

namespace kestrel {

class Collider;
class SphereCollider;
class Scene;
class Transform;

class MapScaler : public Component, public IBattleZone {
public:
    float MAX_SCALE = 20;
    float MIN_SCALE = 1;
    float OFFER_Y = 0.1f;
    float SECOND_TIME_DURATION = 60;
    float timer = 0;
    float progress = 0;
    bool isActive = false;
    Ref<SphereCollider> cacheCollder;
    Ref<GameObject> outline;
    Ref<GameObject> outlineMask;
    Ref<GameObject> edge;  // the bright wall and line on the current radius (ZoneEdgeRenderer)
    glm::vec3 defaultScale{0.0f};
    std::vector<Ref<Collider>> listColliders;

    // The zone object, its sphere and its two visuals; `scale` is the object's scale.
    static MapScaler& Build(Scene& scene, float scale);

    void Initiate(glm::vec3 center);
    float GetMapRange() const;
    bool IsContain(glm::vec3 position) const;
    // Applies a radius to the sphere, the disc and the edge.
    void SetRadius(float radius);

    // IBattleZone
    void SetZoneVisible(bool visible) override;
    void StartZone(glm::vec3 center) override { Initiate(center); }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void Enter(Collider& other);
    float glowTime_ = 0;
};

}  // namespace kestrel
