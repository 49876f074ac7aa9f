#pragma once
// The box of the opening popup: it drops in, and once told to open it shakes and breaks. Its
// timeline raises the three named events "open_box_drop", "open_box_shake" and "open_box_break"
// (in that order, the last one ending it), each playing the sound of that name.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace kestrel {

class Image;

class UIBoxModel : public Component {
public:
    static constexpr float kDropSeconds = 0.35f;
    static constexpr float kShakeSeconds = 0.6f;

    Ref<Image> imgBox;
    bool showParticles = false, openParticles = false;
    bool IsDrop = false, IsBreak = false;
    // Every event raised, in order (what a test or the tour reads back).
    std::vector<std::string> events;
    std::function<void(const std::string&)> onEvent;  // plays the sound; set by the popup

    // Fires the "open" trigger: shake, then break.
    void Open();
    bool opening() const { return opening_; }

    void Start() override;
    void Update() override;
    // An animation event by name (the sound of that name plays).
    void OnAnimationEvent(const std::string& name);

private:
    float clock_ = 0;
    bool opening_ = false;
    float openedAt_ = 0;
};

}  // namespace kestrel
