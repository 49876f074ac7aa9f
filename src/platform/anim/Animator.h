#pragma once
// Runs an AnimatorController on an object: parameter values, and per layer the current
// state, its normalised time and a transition in progress.
//
// Advancing: once per frame, in the update phase after every component's Update (the
// AnimatorSystem's OnUpdate), by the frame's scaled deltaTime times `speed`. Parameters
// set during physics steps or Update are therefore seen in the same frame, and routines
// waiting for the end of the frame see the result. A disabled component (SetEnabled(false))
// or an inactive object does not advance: its states and times freeze and resume where they
// were; parameters may still be set meanwhile.
//
// Each update of a layer: outside a transition, the current state's time advances and then
// the first transition that may fire starts (any-state ones first, then the current state's,
// in the order written); the triggers its conditions use are consumed. During a transition
// both states' times advance and the current state stays the source until `duration`
// seconds have passed; a zero-duration transition completes at once. A transition in
// progress is not interrupted. At most one transition starts per layer per update.
// Deterministic: nothing but the time passed in moves it.
#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorStateInfo.h"
#include "platform/core/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class Animator : public Component {
public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);

    // Replaces the controller; parameters take their defaults and layers their default states.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return controller_.get(); }
    const std::shared_ptr<const AnimatorController>& sharedController() const { return controller_; }

    float speed = 1;  // playback multiplier for every layer

    // Unknown names and parameters of another kind are logged and ignored (getters give 0/false).
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    // A trigger stays set until a transition that uses it fires (or ResetTrigger);
    // setting it again before that changes nothing.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    int layerCount() const { return int(layers_.size()); }
    int GetLayerIndex(std::string_view layerName) const;

    // Queries on a layer that does not exist give "", false and 0.
    const std::string& GetCurrentStateName(int layer) const;
    bool IsName(int layer, std::string_view stateName) const;
    float GetNormalizedTime(int layer) const;
    bool IsInTransition(int layer) const;
    AnimatorStateInfo GetCurrentStateInfo(int layer) const;
    // The state being entered while in transition; invalid otherwise.
    AnimatorStateInfo GetNextStateInfo(int layer) const;

    // Jumps to a state at once (ending any transition); false, logged, for an unknown state or layer.
    bool Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);

    // One update by `deltaTime` seconds (times `speed`); the AnimatorSystem calls it each frame.
    void Advance(float deltaTime);

    void Awake() override;

private:
    struct LayerRuntime {
        int state = 0;
        float time = 0;
        int transition = -1;  // index into the layer's transitions while in transition
        int next = -1;
        float nextTime = 0;
        float elapsed = 0;
    };

    struct ParameterValue {
        float number = 0;
        bool flag = false;
    };

    int ParameterOfKind(std::string_view name, AnimatorParameterType kind, const char* operation) const;
    const AnimatorLayer* LayerAt(int layer) const;
    AnimatorStateInfo InfoOf(const AnimatorLayer& layer, int state, float time) const;
    void AdvanceLayer(int layer, float seconds);
    bool CanFire(const AnimatorLayer& layer, const LayerRuntime& runtime,
                 const AnimatorTransition& transition) const;
    void BeginTransition(const AnimatorLayer& layer, LayerRuntime& runtime, int transition);
    static float Rate(const AnimatorState& state) { return state.speed / state.length; }

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<ParameterValue> values_;
    std::vector<LayerRuntime> layers_;
};

}  // namespace kestrel
