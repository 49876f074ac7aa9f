#pragma once
// The enemy the local human's weapons and skills aim at when the player just taps: the
// first visible, undisguised character reported inside its 7-unit capsule, kept until it
// dies or goes farther than 7 units (hiding or disguising afterwards does not drop it).
// Every character carries one for its marker, shown while somebody targets it; only the
// local human's keeps its trigger.
#include "character/BasePlayerComponent.h"
#include "character/IPlayerAutoTarget.h"
#include "platform/core/Ref.h"

#include <glm/vec3.hpp>

namespace kestrel {

class CapsuleCollider;
class Collider;
class GameObject;
class Transform;

class PlayerAutoTarget : public BasePlayerComponent, public IPlayerAutoTarget {
public:
    static constexpr float RADIUS = 7.0f;
    static constexpr float kMarkerSpin = 100.0f;  // degrees per second
    static constexpr float kMarkerPopSeconds = 0.5f;

    Ref<Collider> minePlayerCollider;
    Ref<GameObject> transTargetShadow;
    Ref<PlayerManager> target;
    glm::vec3 rotation{0.0f};
    bool isFollowed = false;
    glm::vec3 dafaultScale{1.3f, 1.3f, 1.0f};

    bool HasTarget() const { return static_cast<bool>(target); }
    PlayerManager* GetPlayerTarget() const { return target.get(); }
    Transform* GetTargetTransform() const;
    float GetTargetDistance() const;
    void DisposeTarget();
    void GettedTarget(PlayerManager& player);
    void IsFollowed(bool followed);

    // IPlayerAutoTarget
    std::optional<glm::vec3> TargetPosition() const override;

    void Awake() override;
    void OnInitiate(PlayerManager& manager) override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;

private:
    void Consider(Collider& other);
    void ShowMarker(bool shown);
};

}  // namespace kestrel
