#pragma once
// A world's sound: its output device, its listener and its sources. Every frame it lets
// the device advance (by unscaled time: sound does not slow down with the game) and,
// after the late updates, re-mixes the playing sources for where they and the listener
// now are. Of(world) gives the world's system, adding one with a silent device when the
// program installed none (headless runs and tests).
#include "platform/audio/AudioBus.h"
#include "platform/audio/IAudioDevice.h"
#include "platform/core/IWorldSystem.h"
#include "platform/core/Ref.h"

#include <memory>
#include <vector>

namespace kestrel {

class AudioListener;
class AudioSource;
class Component;
class World;

class AudioSystem : public IWorldSystem {
public:
    explicit AudioSystem(std::shared_ptr<IAudioDevice> device);

    static AudioSystem& Of(World& world);

    IAudioDevice& device() { return *device_; }
    const std::shared_ptr<IAudioDevice>& sharedDevice() const { return device_; }

    // The listening AudioListener, or null.
    AudioListener* listener() const;
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);
    void AddSource(AudioSource& source);
    void RemoveSource(AudioSource& source);

    // Bus switches and volumes apply to every source of the bus, playing ones included.
    void SetBusMuted(AudioBus bus, bool muted) { buses_[int(bus)].muted = muted; }
    bool BusMuted(AudioBus bus) const { return buses_[int(bus)].muted; }
    void SetBusVolume(AudioBus bus, float volume);
    float BusVolume(AudioBus bus) const { return buses_[int(bus)].volume; }
    // What a source of the bus is multiplied by: 0 when muted, else its volume.
    float BusLevel(AudioBus bus) const { return BusMuted(bus) ? 0.0f : BusVolume(bus); }

    void OnUpdate(World& world, float dt) override;
    void OnLateUpdate(World& world) override;

private:
    std::shared_ptr<IAudioDevice> device_;
    std::vector<Ref<Component>> listeners_;  // latest enabled last
    std::vector<Ref<Component>> sources_;
    struct Bus {
        bool muted = false;
        float volume = 1.0f;
    };
    Bus buses_[2];
};

}  // namespace kestrel
