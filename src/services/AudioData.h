#pragma once
// One sound of the game: its type and its clip.
#include "foundation/AudioType.h"
#include "platform/audio/AudioClip.h"

#include <memory>

namespace kestrel {

struct AudioData {
    AudioType audioType = AudioType::click;
    std::shared_ptr<const AudioClip> clip;
};

}  // namespace kestrel
