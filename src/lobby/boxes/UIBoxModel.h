#pragma once
// The 3-D box of the opening popup: a chest of its kind's colours (UIBoxMesh body and lid) that
// drops onto its stage, and once told to open shakes harder and harder and bursts, its lid flying
// off. Its timeline raises the three named events "open_box_drop" (landing), "open_box_shake"
// (the shaking starts) and "open_box_break" (the burst, which ends the opening), each once and in
// that order, each playing the sound of that name. The landing switches the drop dust on, the
// burst the opening sparks; both stay off until then (SetParticles(false) when made).
// Driven by the world's clock: headless runs and tests step through the same timeline.
#include "foundation/BoxType.h"
#include "platform/base/Color.h"
#include "platform/core/Component.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace kestrel {

class UIBoxMesh;

class UIBoxModel : public Component {
public:
    static constexpr float kDropSeconds = 0.45f;
    static constexpr float kDropHeight = 3.0f;
    static constexpr float kShakeSeconds = 0.6f;
    static constexpr float kHeight = 1.14f;  // body and lid, for framing

    // The kind's wood (or metal) and its bands.
    struct Look {
        Color wood, trim;
    };
    static Look LookOf(BoxType type);
    // "BoxModel_<kind>": the chest of that kind with its two particle groups.
    static Template ModelTemplate(BoxType type);

    BoxType boxType = BoxType::Wood;
    Ref<GameObject> objBody, objLid;  // the animated pieces
    Ref<GameObject> objDropParticles, objOpenParticles;
    bool showParticles = false, openParticles = false;  // the two groups are on
    bool IsDrop = false, IsBreak = false;
    // Every event raised, in order (what a test or the tour reads back).
    std::vector<std::string> events;
    std::function<void(const std::string&)> onEvent;  // plays the sound; set by the popup

    // Fires the "open" trigger: shake, then break (after the drop when it has not landed yet).
    void Open();
    bool opening() const { return opening_; }
    // Both particle groups on or off.
    void SetParticles(bool on);
    // The body's height above its resting place now.
    float DropHeight() const;

    void Start() override;
    void Update() override;
    // An animation event by name (the sound of that name plays).
    void OnAnimationEvent(const std::string& name);

private:
    void Pose();
    float clock_ = 0;
    bool opening_ = false;
    float openedAt_ = 0;
    float landedAt_ = 0;
    float brokeAt_ = 0;
};

}  // namespace kestrel
