/*
 * Builds a child audio object once and switches it on for each play. Create must run before Play;
 * until then, or when no clip was found, Play does nothing. The switch-off is a delayed call on
 * the owner, and it holds a Ref to the child, not to this SkillSound.
 */
#include "combat/SkillSound.h"

#include "combat/CombatLinks.h"
#include "foundation/Extention.h"
#include "foundation/KestrelConfig.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace kestrel {

void SkillSound::Create(Component& owner, AudioType type) {
    GameObject& child = owner.world().CreateObject("AudioSource");
    child.transform().SetParent(&owner.transform(), false);
    child.transform().SetLocalPosition(glm::vec3(0.0f));
    child.transform().SetLocalScale(glm::vec3(0.0f));
    AudioSource& source = child.AddComponent<AudioSource>();
    auto& getClip = CombatLinks::Of(owner.world()).getClip;
    // getClip may be unset; the source is then made without a clip.
    source.clip = getClip ? getClip(type) : nullptr;
    source.spatialBlend = 1.0f;
    if (KestrelConfig* config = KestrelConfig::Of(owner.world())) {
        source.minDistance = config->AUDIO_MIN_DISTANCE;
        source.maxDistance = config->AUDIO_MAX_DISTANCE;
    }
    source.playOnAwake = false;
    // A 1.5 s clip keeps the child on for 1.7 s.
    audioDuration = (source.clip ? source.clip->length() : 0.0f) + 0.2f;
    child.SetActive(false);
    object = child.ref();
    audioSource = Ref<AudioSource>(&source);
}

bool SkillSound::HasClip() const { return audioSource && audioSource->clip; }

void SkillSound::Play(Component& owner) {
    GameObject* child = object.get();
    if (!child || !HasClip()) return;
    child->SetActive(true);
    audioSource->Play();
    // The child may be gone before the delay ends, so the call checks the Ref first.
    Ref<GameObject> keep = object;
    Extention::DelayCall(owner, audioDuration, [keep] {
        if (GameObject* o = keep.get()) o->SetActive(false);
    });
}

}  // namespace kestrel
