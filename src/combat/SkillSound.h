#pragma once
// The sound of one weapon or skill: a child object "AudioSource" of its handler, fully 3-D
// with the global near and far distances, kept inactive between plays.
#include "foundation/AudioType.h"
#include "platform/core/Ref.h"

namespace kestrel {

class AudioSource;
class Component;
class GameObject;

class SkillSound {
public:
    Ref<GameObject> object;
    Ref<AudioSource> audioSource;
    float audioDuration = 0;  // clip length + 0.2 s

    // Creates the child under `owner` with the clip of `type` (none when there is no clip).
    void Create(Component& owner, AudioType type);
    // Activates the child, plays the clip and deactivates it after audioDuration.
    void Play(Component& owner);
    bool HasClip() const;
};

}  // namespace kestrel
