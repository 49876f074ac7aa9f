/*
 * Keeps references to a world's listeners and sources and drives one device. OnUpdate advances the
 * device; OnLateUpdate has the active sources refresh, so bus and position changes made earlier in
 * the frame reach the playing voices then. A null device is replaced by a silent one at
 * construction.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SilentAudioDevice.h"
#include "platform/core/World.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kestrel {

AudioSystem::AudioSystem(std::shared_ptr<IAudioDevice> device) : device_(std::move(device)) {
    if (!device_) device_ = std::make_shared<SilentAudioDevice>();
}

AudioSystem& AudioSystem::Of(World& world) {
    if (AudioSystem* system = world.GetSystem<AudioSystem>()) return *system;
    return world.AddSystem<AudioSystem>(std::make_shared<SilentAudioDevice>());
}

AudioListener* AudioSystem::listener() const {
    // Newest first, passing over dead and inactive entries, so an older listener takes over
    // without registering again.
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
        if (auto* l = static_cast<AudioListener*>(it->get()); l && l->isActiveAndEnabled()) return l;
    }
    return nullptr;
}

void AudioSystem::AddListener(AudioListener& listener) {
    // Taking it out first keeps one entry per listener and moves a re-enabled one to the end.
    RemoveListener(listener);
    listeners_.push_back(Ref<Component>(&listener));
}

void AudioSystem::RemoveListener(AudioListener& listener) {
    std::erase_if(listeners_, [&](const Ref<Component>& r) { return !r || r.get() == &listener; });
}

void AudioSystem::AddSource(AudioSource& source) {
    for (const auto& r : sources_) {
        if (r.get() == &source) return;
    }
    sources_.push_back(Ref<Component>(&source));
}

void AudioSystem::RemoveSource(AudioSource& source) {
    std::erase_if(sources_, [&](const Ref<Component>& r) { return !r || r.get() == &source; });
}

void AudioSystem::SetBusVolume(AudioBus bus, float volume) {
    // NaN would pass through clamp unchanged, so non-finite volumes become 0, infinity included.
    buses_[int(bus)].volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

void AudioSystem::OnUpdate(World& world, float) { device_->Advance(world.time().unscaledDeltaTime); }

void AudioSystem::OnLateUpdate(World&) {
    // Dead references go first, so the copy starts with live sources only.
    std::erase_if(sources_, [](const Ref<Component>& r) { return !r; });
    // Refresh may not add or remove sources, so plain iteration over a copy is enough.
    const std::vector<Ref<Component>> sources = sources_;
    for (const auto& r : sources) {
        if (auto* source = static_cast<AudioSource*>(r.get()); source && source->isActiveAndEnabled()) source->Refresh();
    }
}

}  // namespace kestrel
