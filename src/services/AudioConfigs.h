#pragma once
// The game's sounds by type, and the background music loop.
#include "services/AudioData.h"

#include <memory>
#include <vector>

namespace kestrel {

struct AudioConfigs {
    std::vector<AudioData> audioConfigs;
    std::shared_ptr<const AudioClip> backgroundMusic;
};

}  // namespace kestrel
