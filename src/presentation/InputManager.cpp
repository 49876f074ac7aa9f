/*
 * Passes a world-wide input switch on to the UISystem, keeping no on/off state of its own.
 */
#include "presentation/InputManager.h"

#include "foundation/Extention.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/ui/UISystem.h"

namespace kestrel {

void InputManager::Initiate() {
    if (!IsInstance()) return;
    world().scenes().DontDestroyOnLoad(gameObject());
}

void InputManager::SetEnable(bool enabled) {
    UISystem::Of(world()).SetInputEnabled(enabled);
}

void InputManager::SetEnable(bool enabled, float delaySeconds) {
    // The flag is captured at the call, and pending calls are not cancelled here, so the last one
    // to run decides.
    Extention::DelayCall(*this, delaySeconds, [this, enabled] { SetEnable(enabled); });
}

}  // namespace kestrel
