/*
 * Builds tweens and hands them to a shared registry, which holds and ticks them. A factory method
 * gets a state from NewState, fills in its callbacks and passes it to Start, which returns a
 * handle made of the registry and the tween's id. For object tweens, onStart stores the start
 * value in a shared `from` that apply blends towards the target, so onStart has to run first.
 * Killing and counting go straight to the registry.
 */
#include "platform/tween/TweenSystem.h"

#include "platform/core/World.h"

#include <algorithm>

namespace kestrel {

TweenSystem::TweenSystem() : registry_(std::make_shared<TweenRegistry>()) {}
TweenSystem::~TweenSystem() = default;

TweenSystem& TweenSystem::Of(World& world) {
    if (TweenSystem* system = world.GetSystem<TweenSystem>()) return *system;
    return world.AddSystem<TweenSystem>();
}

void TweenSystem::OnUpdate(World& world, float deltaTime) { Tick(deltaTime, world.time().unscaledDeltaTime); }

void TweenSystem::Tick(float deltaTime, float unscaledDeltaTime) { registry_->Tick(deltaTime, unscaledDeltaTime); }

std::unique_ptr<TweenState> TweenSystem::NewState(float duration) const {
    auto state = std::make_unique<TweenState>();
    // A negative duration becomes 0, which leaves the tween's total as just its delay.
    state->duration = std::max(0.0, static_cast<double>(duration));
    return state;
}

Tween TweenSystem::Start(std::unique_ptr<TweenState> state) {
    // The pointer is moved away here, so the id is read through the reference Add returns.
    TweenState& s = registry_->Add(std::move(state));
    return Tween(registry_, s.id);
}

Tween TweenSystem::Value(float from, float to, float duration, std::function<void(float)> onUpdate) {
    auto state = NewState(duration);
    // No target or liveness check is set, so whatever onUpdate refers to has to stay valid until
    // the tween ends or is killed.
    state->apply = [from, to, onUpdate = std::move(onUpdate)](float e) {
        if (onUpdate) onUpdate(tween_detail::Lerp(from, to, e));
    };
    return Start(std::move(state));
}

Tween TweenSystem::Move(Transform& transform, glm::vec3 to, float duration) {
    return ObjectTween(transform, [t = &transform] { return t->position(); },
                       [t = &transform](glm::vec3 v) { t->SetPosition(v); }, to, duration);
}

Tween TweenSystem::LocalMove(Transform& transform, glm::vec3 to, float duration) {
    return ObjectTween(transform, [t = &transform] { return t->localPosition(); },
                       [t = &transform](glm::vec3 v) { t->SetLocalPosition(v); }, to, duration);
}

Tween TweenSystem::LocalMoveY(Transform& transform, float to, float duration) {
    return ObjectTween(transform, [t = &transform] { return t->localPosition().y; },
                       [t = &transform](float y) {
                           // Read afresh on every write: a position captured once would undo x and
                           // z changes made in the meantime.
                           glm::vec3 p = t->localPosition();
                           p.y = y;
                           t->SetLocalPosition(p);
                       },
                       to, duration);
}

Tween TweenSystem::Scale(Transform& transform, glm::vec3 to, float duration) {
    return ObjectTween(transform, [t = &transform] { return t->localScale(); },
                       [t = &transform](glm::vec3 v) { t->SetLocalScale(v); }, to, duration);
}

Tween TweenSystem::LocalJump(Transform& transform, glm::vec3 to, float height, int numJumps, float duration) {
    auto from = std::make_shared<glm::vec3>();
    auto state = NewState(duration);
    Transform* t = &transform;
    int jumps = std::max(numJumps, 1);
    state->target = t;
    state->alive = tween_detail::LivenessOf(transform);
    state->onStart = [t, from] { *from = t->localPosition(); };
    state->apply = [t, from, to, height, jumps](float e) {
        glm::vec3 p = tween_detail::Lerp(*from, to, e);
        // The fraction of the way through the current hop feeds a parabola that is 0 at both ends
        // and 1 in the middle. With 2 jumps and height 3, e 0.25 gives phase 0.5 and adds 3; e 0.5
        // wraps to phase 0 and adds nothing.
        float phase = e * static_cast<float>(jumps);
        phase -= std::floor(phase);
        if (e < 1.0f) p.y += height * 4.0f * phase * (1.0f - phase);
        t->SetLocalPosition(p);
    };
    return Start(std::move(state));
}

Sequence TweenSystem::CreateSequence() {
    auto state = NewState(0);
    state->isSequence = true;
    // Replaces the OutQuad default, so the sequence's position follows time directly and its items
    // are not eased a second time.
    state->ease = Ease::Linear;
    TweenState& s = registry_->Add(std::move(state));
    return Sequence(registry_, s.id);
}

int TweenSystem::KillTarget(const void* target, bool complete) { return registry_->KillTarget(target, complete); }
void TweenSystem::KillAll(bool complete) { registry_->KillAll(complete); }
bool TweenSystem::IsTweening(const void* target) const { return registry_->IsTweening(target); }
std::size_t TweenSystem::ActiveCount() const { return registry_->ActiveCount(); }

}  // namespace kestrel
