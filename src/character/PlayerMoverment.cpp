/*
 * Turns a stored 2D direction into walking, frame by frame. Moverment records the input; Update
 * reads it, asks the manager whether the hero may move and turn, then sets the body's velocity or
 * shifts the root. Update does nothing until OnInitiate has run. The y of a 2D direction is z in
 * the world.
 */
#include "character/PlayerMoverment.h"

#include "character/PlayerManager.h"
#include "data/HeroDataModel.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace kestrel {

namespace {
constexpr float kRadToDeg = 57.29578f;
}

void PlayerMoverment::OnInitiate(PlayerManager& manager) {
    if (isInitiate) return;
    BasePlayerComponent::OnInitiate(manager);
    // Without hero stats the default speed stays.
    if (manager.heroData && manager.heroData->StatsOfHero()) speedMove = manager.heroData->StatsOfHero()->speed;
    cachePosition = manager.GetPosition();
    // A remote copy follows its owner's stream: moved by code, never pushed off its track.
    if (!manager.IsMine) {
        if (auto* body = manager.gameObject().GetComponent<Rigidbody>()) body->SetKinematic(true);
    }
    isInitiate = true;
}

void PlayerMoverment::OnOwnerChanged(PlayerManager& manager) {
    if (auto* body = manager.gameObject().GetComponent<Rigidbody>()) body->SetKinematic(!manager.IsMine);
    // Drops the old input, so the hero does not walk on with a direction from before the change.
    direct2D = glm::vec2(0.0f);
}

void PlayerMoverment::Moverment(glm::vec2 direction) {
    direct2D = direction;
    // A zero direction has no heading, so the marker keeps its last one.
    if (GameObject* marker = transDirectMove.get(); marker && direction != glm::vec2(0.0f)) {
        Transform& t = marker->transform();
        t.LookAt(t.position() + glm::vec3(direction.x, 0, direction.y));
    }
}

void PlayerMoverment::Rotation(glm::vec2 direction) {
    PlayerManager* manager = PlayerMgr();
    if (!manager || direction == glm::vec2(0.0f)) return;
    // With x first the angle is measured from +z: (0, 1) gives 0 degrees and (1, 0) gives 90.
    float yaw = std::atan2(direction.x, direction.y) * kRadToDeg;
    Transform& body = manager->TransBody();
    glm::quat target = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0));
    // A 0.02 s frame gives 0.2, a fifth of the remaining turn; the clamp stops frames longer than
    // 0.1 s from overshooting.
    float t = std::clamp(world().time().deltaTime * kRotationRate, 0.0f, 1.0f);
    body.SetLocalRotation(glm::slerp(body.localRotation(), target, t));
}

void PlayerMoverment::SetBodyVelocity(glm::vec3 velocity) {
    PlayerManager* manager = PlayerMgr();
    if (!manager) return;
    if (auto* body = manager->gameObject().GetComponent<Rigidbody>(); body && body->enabled() && !body->isKinematic()) {
        // Keeps the vertical speed, so falling goes on while the hero walks or stops.
        glm::vec3 v = body->velocity();
        body->SetVelocity({velocity.x, v.y, velocity.z});
    }
}

void PlayerMoverment::Update() {
    PlayerManager* manager = PlayerMgr();
    if (!isInitiate || !manager) return;
    if (glm::length(direct2D) <= 0) {
        SetBodyVelocity(glm::vec3(0.0f));
        return;
    }
    if (manager->CanMove()) {
        glm::vec3 velocity = glm::vec3(direct2D.x, 0, direct2D.y) * manager->TimeScaleMoverment() * speedMove;
        auto* body = manager->gameObject().GetComponent<Rigidbody>();
        if (body && body->enabled() && !body->isKinematic()) {
            SetBodyVelocity(velocity);
        } else {
            // The velocity is per second, so a direct move has to be scaled by the frame time.
            manager->transform().Translate(velocity * world().time().deltaTime);
        }
    } else {
        SetBodyVelocity(glm::vec3(0.0f));
    }
    // Checked apart from CanMove, so a hero who may not walk can still turn.
    if (!manager->LockRotation()) Rotation(direct2D);
}

void PlayerMoverment::OnDisable() { SetBodyVelocity(glm::vec3(0.0f)); }

}  // namespace kestrel
