/*
 * Steps an animation state machine through time. Parameter calls only write into values_, and
 * layer states change when Advance runs or Play jumps. Advance scales the time and takes the
 * layers in order; a layer either carries its transition forward or looks for one to start. The
 * controller is shared and read-only, while this object keeps its own values_ and layers_, whose
 * entries match the controller's parameters and layers by index.
 */
#include "platform/anim/Animator.h"

#include "platform/anim/AnimatorSystem.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace kestrel {

namespace {
// GetCurrentStateName returns a reference, so the name for a missing layer must outlive the call.
const std::string kNoName;

const char* KindName(AnimatorParameterType kind) {
    switch (kind) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}
}  // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller) { SetController(std::move(controller)); }

// Both runtime lists are rebuilt from nothing, so earlier parameter values and any transition in
// progress are lost. With a null controller they stay empty, which makes the queries below give
// their defaults.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    values_.clear();
    layers_.clear();
    if (!controller_) return;
    for (const AnimatorParameter& p : controller_->parameters) {
        values_.push_back({p.defaultFloat, p.defaultBool});
    }
    for (const AnimatorLayer& layer : controller_->layers) {
        LayerRuntime runtime;
        runtime.state = layer.defaultIndex;
        layers_.push_back(runtime);
    }
}

void Animator::Awake() { AnimatorSystem::Of(world()).Register(*this); }

// Index of the parameter, which is also its index in values_, or -1 after a warning that names the
// calling operation. The kind must match exactly: SetBool on a trigger is refused, although both
// use the same flag.
int Animator::ParameterOfKind(std::string_view name, AnimatorParameterType kind, const char* operation) const {
    int index = controller_ ? controller_->FindParameter(name) : -1;
    if (index < 0) {
        Log::Warning("Animator: {0} of unknown parameter \"{1}\"", operation, name);
        return -1;
    }
    const AnimatorParameter& p = controller_->parameters[index];
    if (p.kind != kind) {
        Log::Warning("Animator: {0} of \"{1}\", which is a {2} parameter", operation, name, KindName(p.kind));
        return -1;
    }
    return index;
}

void Animator::SetFloat(std::string_view name, float value) {
    int i = ParameterOfKind(name, AnimatorParameterType::Float, "SetFloat");
    if (i >= 0) values_[i].number = value;
}

float Animator::GetFloat(std::string_view name) const {
    int i = ParameterOfKind(name, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? values_[i].number : 0.0f;
}

void Animator::SetBool(std::string_view name, bool value) {
    int i = ParameterOfKind(name, AnimatorParameterType::Bool, "SetBool");
    if (i >= 0) values_[i].flag = value;
}

bool Animator::GetBool(std::string_view name) const {
    int i = ParameterOfKind(name, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && values_[i].flag;
}

void Animator::SetTrigger(std::string_view name) {
    int i = ParameterOfKind(name, AnimatorParameterType::Trigger, "SetTrigger");
    if (i >= 0) values_[i].flag = true;
}

void Animator::ResetTrigger(std::string_view name) {
    int i = ParameterOfKind(name, AnimatorParameterType::Trigger, "ResetTrigger");
    if (i >= 0) values_[i].flag = false;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    int i = ParameterOfKind(name, AnimatorParameterType::Trigger, "IsTriggerSet");
    return i >= 0 && values_[i].flag;
}

// The quiet way to ask: unlike the getters it logs nothing and accepts a parameter of any kind.
bool Animator::HasParameter(std::string_view name) const { return controller_ && controller_->FindParameter(name) >= 0; }

int Animator::GetLayerIndex(std::string_view layerName) const { return controller_ ? controller_->FindLayer(layerName) : -1; }

// The bounds check for the layer queries and Play: a non-null result means that `layer` is a valid
// index into layers_ as well, so callers test it before they read there.
const AnimatorLayer* Animator::LayerAt(int layer) const {
    if (!controller_ || layer < 0 || layer >= int(layers_.size())) return nullptr;
    return &controller_->layers[layer];
}

const std::string& Animator::GetCurrentStateName(int layer) const {
    const AnimatorLayer* l = LayerAt(layer);
    return l ? l->states[layers_[layer].state].name : kNoName;
}

bool Animator::IsName(int layer, std::string_view stateName) const {
    const AnimatorLayer* l = LayerAt(layer);
    return l && l->states[layers_[layer].state].name == stateName;
}

float Animator::GetNormalizedTime(int layer) const { return LayerAt(layer) ? layers_[layer].time : 0.0f; }

bool Animator::IsInTransition(int layer) const { return LayerAt(layer) && layers_[layer].transition >= 0; }

// The time is passed in because the same state data serves both the current state and the one
// being entered, which keep separate clocks.
AnimatorStateInfo Animator::InfoOf(const AnimatorLayer& layer, int state, float time) const {
    const AnimatorState& s = layer.states[state];
    AnimatorStateInfo info;
    info.valid = true;
    info.name = s.name;
    info.normalizedTime = time;
    info.length = s.length;
    info.speed = s.speed;
    info.loop = s.loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    const AnimatorLayer* l = LayerAt(layer);
    return l ? InfoOf(*l, layers_[layer].state, layers_[layer].time) : AnimatorStateInfo{};
}

AnimatorStateInfo Animator::GetNextStateInfo(int layer) const {
    const AnimatorLayer* l = LayerAt(layer);
    if (!l || layers_[layer].transition < 0) return {};
    // While a transition runs, `next` is a valid state index; outside one it is -1, hence the test
    // above.
    return InfoOf(*l, layers_[layer].next, layers_[layer].nextTime);
}

bool Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    const AnimatorLayer* l = LayerAt(layer);
    if (!l) {
        Log::Error("Animator: Play(\"{0}\") on missing layer {1}", stateName, layer);
        return false;
    }
    int state = l->FindState(stateName);
    if (state < 0) {
        Log::Error("Animator: no state \"{0}\" in layer \"{1}\"", stateName, l->name);
        return false;
    }
    LayerRuntime& r = layers_[layer];
    // Resetting the whole record drops any transition before the new state is set. Triggers are
    // left as they are, so one still set can fire on the next update.
    r = LayerRuntime{};
    r.state = state;
    // In units of the state's length: 0.5 starts halfway through.
    r.time = normalizedTime;
    return true;
}

void Animator::Advance(float deltaTime) {
    if (!controller_) return;
    float seconds = deltaTime * speed;
    if (!(seconds > 0)) seconds = 0;  // time never runs backwards (and NaN stays out)
    // Layers run even when no time passes, so a transition whose conditions hold can start on a
    // zero step. They share values_, so a trigger consumed by layer 0 is already clear when layer
    // 1 is examined in the same update.
    for (int i = 0; i < int(layers_.size()); ++i) AdvanceLayer(i, seconds);
}

// State times are normalised while `elapsed` counts seconds: for a state of length 2 and speed 1,
// a step of 0.5 adds 0.25 to its time and 0.5 to `elapsed`. Times are not wrapped, so a looping
// state goes on past 1.
void Animator::AdvanceLayer(int layerIndex, float seconds) {
    const AnimatorLayer& layer = controller_->layers[layerIndex];
    LayerRuntime& r = layers_[layerIndex];
    if (r.transition >= 0) {
        r.time += Rate(layer.states[r.state]) * seconds;
        r.nextTime += Rate(layer.states[r.next]) * seconds;
        r.elapsed += seconds;
        // The entered state keeps the time it gathered during the transition, including any
        // overshoot of the last step. Returning afterwards means a new transition can start on the
        // next update at the earliest.
        if (r.elapsed >= layer.transitions[r.transition].duration) {
            r.state = r.next;
            r.time = r.nextTime;
            r.transition = -1;
            r.next = -1;
        }
        return;
    }
    r.time += Rate(layer.states[r.state]) * seconds;
    for (int t : layer.anyStateTransitions) {
        if (CanFire(layer, r, layer.transitions[t])) return BeginTransition(layer, r, t);
    }
    for (int t : layer.transitionsFromState[r.state]) {
        if (CanFire(layer, r, layer.transitions[t])) return BeginTransition(layer, r, t);
    }
}

// Whether a transition may start now, without changing anything; triggers are cleared only once it
// does start. All conditions must hold, and an empty list holds by itself, leaving the exit time
// to decide.
bool Animator::CanFire(const AnimatorLayer&, const LayerRuntime& r, const AnimatorTransition& t) const {
    // A negative source marks an any-state transition. Unless it allows re-entry, it is skipped
    // while its target is the current state; otherwise a bool that stays true would restart that
    // state again and again.
    if (t.fromIndex < 0 && t.toIndex == r.state && !t.canTransitionToSelf) return false;
    // Compared with the unwrapped time: an exit time of 0.9 blocks at 0.85 and stays met from 0.9
    // on, even at 1.3 in a looping state.
    if (t.exitTime && r.time < *t.exitTime) return false;
    for (const AnimatorCondition& c : t.conditions) {
        const ParameterValue& v = values_[c.parameterIndex];
        bool holds = false;
        switch (c.modeKind) {
            case AnimatorConditionMode::If: holds = v.flag; break;
            case AnimatorConditionMode::IfNot: holds = !v.flag; break;
            case AnimatorConditionMode::Greater: holds = v.number > c.threshold; break;
            case AnimatorConditionMode::Less: holds = v.number < c.threshold; break;
        }
        if (!holds) return false;
    }
    return true;
}

void Animator::BeginTransition(const AnimatorLayer& layer, LayerRuntime& r, int t) {
    const AnimatorTransition& transition = layer.transitions[t];
    // Only triggers are cleared; a bool used by the same transition keeps its value.
    for (const AnimatorCondition& c : transition.conditions) {
        if (controller_->parameters[c.parameterIndex].kind == AnimatorParameterType::Trigger) values_[c.parameterIndex].flag = false;
    }
    if (transition.duration <= 0) {
        // The transition fields need no reset, because AdvanceLayer gets here only outside a
        // transition. The new state starts at 0: time the old one ran past its exit point is not
        // carried over.
        r.state = transition.toIndex;
        r.time = 0;
        return;
    }
    r.transition = t;
    r.next = transition.toIndex;
    r.nextTime = 0;
    r.elapsed = 0;
}

}  // namespace kestrel
