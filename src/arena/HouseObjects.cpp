/*
 * Fades a building's renderer between opaque and FADE_IN on request.
 */
#include "arena/HouseObjects.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/visual/Renderer.h"

namespace kestrel {

void HouseObjects::Awake() {
    if (!meshRenderer) {
        if (Renderer* r = gameObject().GetComponent<Renderer>()) meshRenderer = Ref<Renderer>(r);
    }
}

void HouseObjects::SetVisible(bool visible) {
    // Recorded before the renderer check, so IsVisible reports the last request even when there is
    // nothing to fade.
    visible_ = visible;
    Renderer* r = meshRenderer.get();
    if (!r) return;
    TweenSystem& tweens = TweenSystem::Of(world());
    tweens.KillTarget(r);
    tweens.Fade(*r, visible ? 1.0f : FADE_IN, kFadeSeconds);
}

}  // namespace kestrel
