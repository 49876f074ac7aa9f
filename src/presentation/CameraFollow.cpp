/*
 * Moves the battle camera through its phases: a slow narrowing while waiting, a flight or a jump
 * to the hero when the game starts, then smooth following. Start hooks the game's start event,
 * OnGameStartHandle replaces the waiting routine with StartFlight or LateJoin, and these set
 * canFollow, without which LateUpdate does nothing. Both need a target from SetTarget and wait
 * until there is one. Each followed frame eases the aim lead, moves the camera, and then fades the
 * houses in the line of sight and restores the others.
 */
#include "presentation/CameraFollow.h"

#include "arena/HouseObjects.h"
#include "battle/GameManager.h"
#include "character/PlayerManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/visual/Camera.h"
#include "platform/visual/Renderer.h"
#include "presentation/CameraFollowOcclusion.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace kestrel {

// A failed search leaves the slot empty, so a follower created later is still found by the next
// call.
CameraFollow* CameraFollow::Of(World& world) {
    Ref<Component>& slot = world.SingletonSlot(typeid(CameraFollow));
    if (Component* known = slot.get()) return static_cast<CameraFollow*>(known);
    CameraFollow* found = world.FindObjectOfType<CameraFollow>();
    if (found) slot = Ref<Component>(found);
    return found;
}

Camera* CameraFollow::GetCamera() const {
    // On the follower itself, or on a child (the battle's camera sits on a shaker under it).
    return gameObject().GetComponentInChildren<Camera>(true);
}

// Without a camera this reports the final field of view, which ends the loop in Waiting at once.
float CameraFollow::FieldOfView() const {
    Camera* cam = GetCamera();
    return cam ? cam->fieldOfView : FIELD_OF_VIEW;
}

void CameraFollow::SetFieldOfView(float value) {
    if (Camera* cam = GetCamera()) cam->fieldOfView = value;
}

void CameraFollow::SetTarget(Transform& transform) {
    // The target may be a part of the hero. The player is looked up from it through its parents,
    // and stays null for a target that has none, which then gets no aim lead.
    target = transform.gameObject();
    mainPlayer = transform.gameObject().GetComponentInParent<PlayerManager>();
}

void CameraFollow::Start() {
    // A function set before Start is kept. The default returns false for objects without
    // HouseObjects, and CheckObstruction then doesn't record them as faded.
    if (!setHouseVisible)
        setHouseVisible = [](GameObject& hit, bool visible) {
            HouseObjects* house = hit.GetComponent<HouseObjects>();
            if (!house) house = hit.GetComponentInParent<HouseObjects>();
            if (!house) return false;
            house->SetVisible(visible);
            return true;
        };
    if (GameManager* game = GameManager::Of(world()))
        game->OnGameStart.Add([self = Ref<CameraFollow>(this)](bool isLate) {
            if (self) self->OnGameStartHandle(isLate);
        });
    transform().SetPosition(startPoition);
    transform().SetLocalEulerAngles({CAMEMA_ANGLE, 0, 0});
    SetFieldOfView(START_FIELD_OF_VIEW);
    waiting_ = StartRoutine(Waiting());
}

Routine CameraFollow::Waiting() {
    SetFieldOfView(kWaitingFieldOfView);
    while (FieldOfView() > FIELD_OF_VIEW) {
        co_await NextFrame{};
        // Each frame takes fixedDeltaTime off the angle, so the pace goes by frames: at 0.02,
        // going from 65 to 40 takes about 1250 of them. The max stops it exactly at FIELD_OF_VIEW.
        SetFieldOfView(std::max(FIELD_OF_VIEW, FieldOfView() - world().time().fixedDeltaTime));
    }
}

void CameraFollow::OnGameStartHandle(bool isLate) {
    // The waiting routine has to stop first, or it would go on writing the field of view that the
    // tweens below now drive.
    if (waiting_) StopRoutine(waiting_);
    waiting_ = 0;
    StartRoutine(isLate ? LateJoin() : StartFlight());
}

glm::vec3 CameraFollow::Lead() const {
    // Moving the view towards the camera's side of the hero puts the hero higher on the screen:
    // the ground a screen's height spans at the hero, at the follow angle, gives the distance.
    const glm::vec3 back{offset.x, 0, offset.z};
    const float length = glm::length(offset);
    glm::vec3 lift{0.0f};
    if (glm::length(back) > 1e-4f && length > 1e-4f) {
        // The lower clamp on the sine keeps the division by sin(pitch) finite when the offset is
        // almost level.
        const float pitch = std::asin(std::clamp(offset.y / length, 0.05f, 1.0f));
        // With the default offset the length is 25.46 and the pitch 45 degrees, so the screen
        // spans about 26.2 units of ground. A screenLift of 0.03 then shifts the view by about
        // 0.79 towards the camera.
        const float spanned = 2 * length * std::tan(glm::radians(FIELD_OF_VIEW) / 2) / std::sin(pitch);
        lift = glm::normalize(back) * (screenLift * spanned);
    }
    return lift + aimLead_;
}

glm::vec3 CameraFollow::WantedAimLead() const {
    PlayerManager* hero = mainPlayer.get();
    // With no hero or a dead one the wanted lead is zero, and UpdateAimLead eases the view back
    // instead of dropping the lead at once.
    if (!hero || hero->IsDead) return glm::vec3(0.0f);
    glm::vec3 facing = hero->TransBody().forward();
    facing.y = 0;
    if (glm::length(facing) < 1e-4f) return glm::vec3(0.0f);
    glm::vec3 lead = glm::normalize(facing) * aimLead;
    // Along the view (up and down the screen) the ground is foreshortened and the screen is
    // shorter: half the lead there, so facing away never pulls the hero down to the controls.
    const glm::vec3 back{offset.x, 0, offset.z};
    if (glm::length(back) > 1e-4f) {
        const glm::vec3 along = glm::normalize(back);
        // Facing straight away from the camera turns a lead of 1 into 0.5, while a lead straight
        // across the screen is untouched.
        lead -= along * (glm::dot(lead, along) * 0.5f);
    }
    // The weapon buttons cover the screen's right side: a lead to the left (which moves the hero
    // to the right, towards them) is kept short, so the hero's surroundings stay clear of them.
    glm::vec3 right = transform().right();
    right.y = 0;
    if (glm::length(right) > 1e-4f) {
        right = glm::normalize(right);
        const float sideways = glm::dot(lead, right);
        // Only the sideways part is scaled: a lead of 1 to the left becomes 0.35, and one to the
        // right stays whole.
        if (sideways < 0) lead -= right * (sideways * (1 - towardsControlsLead));
    }
    return lead;
}

void CameraFollow::UpdateAimLead(float dt) {
    // The share is held at 1, so a long frame lands on the wanted lead and never overshoots it.
    aimLead_ += (WantedAimLead() - aimLead_) * std::clamp(leadSpeed * dt, 0.0f, 1.0f);
}

Routine CameraFollow::StartFlight() {
    co_await Until([this] { return static_cast<bool>(target); });
    // The lead is set at once here, not eased, so the goal already holds the lift and lead that
    // following will use and the view doesn't slide on arrival.
    aimLead_ = WantedAimLead();
    glm::vec3 goal = target->transform().position() + offset + Lead();
    // The goal is fixed when the flight begins. From (0, 40, -40) to a hero at the origin is about
    // 31 units, or roughly 0.8 seconds.
    float seconds = glm::distance(transform().position(), goal) / kFlightSpeed;
    if (seconds <= 0) {
        SetFieldOfView(FIELD_OF_VIEW);
        canFollow = true;
        OnFollowedTarget.Invoke();
        co_return;
    }
    flying_ = true;
    TweenSystem& tweens = TweenSystem::Of(world());
    Ref<CameraFollow> self(this);
    tweens
        .Value(FieldOfView(), FIELD_OF_VIEW, seconds,
               [self](float v) {
                   if (self) self->SetFieldOfView(v);
               })
        .SetLink(self)
        .OnComplete([self] {
            if (self) self->canFollow = true;
        });
    // The move and the zoom last equally long. The zoom's end allows following, the move's end
    // clears flying_ and raises OnFollowedTarget, and each callback checks self in case the
    // follower is gone by then.
    tweens.Move(transform(), goal, seconds).OnComplete([self] {
        if (!self) return;
        self->flying_ = false;
        self->OnFollowedTarget.Invoke();
    });
}

Routine CameraFollow::LateJoin() {
    co_await Until([this] { return static_cast<bool>(target); });
    aimLead_ = WantedAimLead();
    transform().SetPosition(target->transform().position() + offset + Lead());
    Ref<CameraFollow> self(this);
    TweenSystem::Of(world())
        .Value(FieldOfView(), FIELD_OF_VIEW, TIME_FIELD,
               [self](float v) {
                   if (self) self->SetFieldOfView(v);
               })
        .SetLink(self)
        .OnComplete([self] {
            if (self) self->canFollow = true;
        });
}

void CameraFollow::LateUpdate() {
    GameObject* followed = target.get();
    if (!followed || !canFollow) return;
    UpdateAimLead(world().time().deltaTime);
    desiredPosition = followed->transform().position() + offset + Lead();
    // At 0.02 seconds a frame the camera covers 8 * 0.02 = 0.16 of the remaining way. From 0.125
    // seconds up the clamp makes it arrive in a single step.
    float t = std::clamp(smoothSpeed * world().time().deltaTime, 0.0f, 1.0f);
    glm::vec3 now = transform().position();
    glm::vec3 next = now + (desiredPosition - now) * t;
    transform().SetPosition(next);
    camPosition = next + glm::vec3(0, 0, OFFER_Z);
    // This comes after SetPosition because it takes the eye from the transform.
    CheckObstruction();
}

std::vector<GameObject*> CameraFollow::FadedHouses() const {
    std::vector<GameObject*> out;
    for (const Ref<GameObject>& ref : faded_)
        if (GameObject* object = ref.get()) out.push_back(object);
    return out;
}

// Resetting the age here makes CheckObstruction gather about once a second. The field's huge
// starting value forces a gathering on the first check, and houses destroyed in between read as
// null and are skipped.
void CameraFollow::GatherOccluders() {
    occluders_.clear();
    occludersAge_ = 0;
    std::vector<Scene*> scenes = world().scenes().loadedScenes();
    for (Scene* scene : scenes) {
        for (GameObject* root : scene->GetRootGameObjects()) {
            for (HouseObjects* house : root->GetComponentsInChildren<HouseObjects>())
                occluders_.push_back(Ref<Component>(house));
        }
    }
}

void CameraFollow::CheckObstruction() {
    GameObject* followed = target.get();
    if (!followed) return;
    occludersAge_ += world().time().deltaTime;
    if (occludersAge_ >= 1.0f) GatherOccluders();

    std::vector<GameObject*> candidates;
    std::vector<Bounds> boxes;
    for (const Ref<Component>& ref : occluders_) {
        auto* house = static_cast<HouseObjects*>(ref.get());
        if (!house || !house->gameObject().activeInHierarchy()) continue;
        const Renderer* renderer = house->meshRenderer.get();
        if (!renderer) continue;
        // The two lists grow together, so an index returned by Select for boxes also names the
        // house in candidates.
        candidates.push_back(&house->gameObject());
        boxes.push_back(renderer->bounds());
    }
    std::vector<GameObject*> hiding;
    for (std::size_t i :
         CameraFollowOcclusion::Select(transform().position(), followed->transform().position(), boxes))
        hiding.push_back(candidates[i]);

    const bool wasFaded = !FadedHouses().empty();
    // Bring back what no longer hides the hero, then fade what newly does.
    std::erase_if(faded_, [&](const Ref<GameObject>& ref) {
        GameObject* object = ref.get();
        // Destroyed houses are dropped without a call. One that has become inactive is no
        // candidate any more, so it is made visible and leaves the list.
        if (!object) return true;
        if (std::find(hiding.begin(), hiding.end(), object) != hiding.end()) return false;
        if (setHouseVisible) setHouseVisible(*object, true);
        return true;
    });
    for (GameObject* object : hiding) {
        bool known = std::any_of(faded_.begin(), faded_.end(),
                                 [&](const Ref<GameObject>& r) { return r.get() == object; });
        if (known) continue;
        // An object that refuses to fade isn't recorded, so it is asked again on the next check
        // while it still hides the hero.
        if (setHouseVisible && setHouseVisible(*object, false)) faded_.push_back(object->ref());
    }
    hitHouse = faded_.empty() ? Ref<GameObject>() : faded_.front();
    const bool faded = !faded_.empty();
    // The player is told only when the state changes between nothing faded and something faded,
    // not for each further house.
    if (faded != wasFaded) {
        if (PlayerManager* player = mainPlayer.get()) player->SetDisableOutline(faded);
    }
}

}  // namespace kestrel
