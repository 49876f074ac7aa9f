/*
 * Lists the listener with its world's audio system while enabled; leaving looks the system up
 * without adding one.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"

namespace kestrel {

void AudioListener::OnEnable() { AudioSystem::Of(world()).AddListener(*this); }

void AudioListener::OnDisable() {
    if (AudioSystem* system = world().GetSystem<AudioSystem>()) system->RemoveListener(*this);
}

}  // namespace kestrel
