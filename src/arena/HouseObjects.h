#pragma once
// A building that fades (alpha FADE_IN) while it stands between the camera and the local
// hero, and back to opaque when it no longer does.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class Renderer;

class HouseObjects : public Component {
public:
    static constexpr float kFadeSeconds = 0.15f;

    Ref<Renderer> meshRenderer;
    float FADE_IN = 0.2f;

    void SetVisible(bool visible);
    bool IsVisible() const { return visible_; }

    void Awake() override;

private:
    bool visible_ = true;
};

}  // namespace kestrel
