#include "lobby/boxes/UIBoxModel.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"

#include <cmath>

namespace kestrel {

void UIBoxModel::Start() {
    transform().SetLocalScale({0.4f, 0.4f, 1});
}

void UIBoxModel::Update() {
    clock_ += world().time().deltaTime;
    if (!IsDrop) {
        const float t = std::min(1.0f, clock_ / kDropSeconds);
        transform().SetLocalScale({0.4f + 0.6f * t, 0.4f + 0.6f * t, 1});
        if (t >= 1) OnAnimationEvent("open_box_drop");
        return;
    }
    if (!opening_ || IsBreak) return;
    const float since = clock_ - openedAt_;
    if (events.size() < 2) OnAnimationEvent("open_box_shake");
    // A shake that grows until the box bursts.
    const float wobble = std::sin(since * 40.0f) * 10.0f * (since / kShakeSeconds);
    transform().SetLocalEulerAngles({0, 0, wobble});
    if (since >= kShakeSeconds) {
        transform().SetLocalEulerAngles({0, 0, 0});
        transform().SetLocalScale({1.3f, 1.3f, 1});
        OnAnimationEvent("open_box_break");
    }
}

void UIBoxModel::Open() {
    if (opening_) return;
    opening_ = true;
    openedAt_ = IsDrop ? clock_ : kDropSeconds;
}

void UIBoxModel::OnAnimationEvent(const std::string& name) {
    events.push_back(name);
    if (name == "open_box_drop" && !IsDrop) {
        IsDrop = true;
        showParticles = true;
    } else if (name == "open_box_break" && !IsBreak) {
        IsBreak = true;
        openParticles = true;
    }
    if (onEvent) onEvent(name);
}

}  // namespace kestrel
