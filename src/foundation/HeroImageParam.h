#pragma once
// One row of the hero portrait table.
#include "foundation/HeroType.h"
#include "foundation/Sprite.h"

namespace kestrel {

struct HeroImageParam {
    HeroType type = HeroType::None;
    Sprite sprite;
};

KESTREL_RECORD(HeroImageParam, type, sprite)

}  // namespace kestrel
