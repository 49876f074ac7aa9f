/*
 * Connects a component to its object and world: enabling is passed to the World's activation logic
 * and routines to the world's runner. gameObject_ is null while detached, so the calls that may
 * come that early test it, while transform and world need an attached component.
 */
#include "platform/core/Component.h"

#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace kestrel {

Transform& Component::transform() const {
    return gameObject_->transform();
}
World& Component::world() const {
    return gameObject_->world();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // While detached, only the flag is recorded.
    if (gameObject_) gameObject_->world().RefreshActivation(*this);
}

bool Component::destroying() const {
    return destroying_ || (gameObject_ && gameObject_->destroying_);
}

bool Component::CanRun() const {
    return started_ && enableCalled_ && !destroying_ && !gameObject_->destroying_;
}

RoutineId Component::StartRoutine(Routine routine) {
    // Id 0 stands for no routine, and StopRoutine refuses it.
    if (!routine.valid()) return 0;
    if (!gameObject_ || !gameObject_->activeInHierarchy() || destroying()) {
        Log::Warning("Routine not started: \"{0}\" is inactive or being destroyed",
                     gameObject_ ? gameObject_->name : std::string("(detached)"));
        return 0;
    }
    return world().routines().Start(*this, std::move(routine));
}

bool Component::StopRoutine(RoutineId id) {
    // Returning early on a zero count also keeps a detached component from reaching world().
    if (id == 0 || routineCount_ == 0) return false;
    return world().routines().Stop(*this, id);
}

void Component::StopAllRoutines() {
    if (routineCount_ > 0) world().routines().StopAll(*this);
}

}  // namespace kestrel
