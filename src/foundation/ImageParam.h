#pragma once
// One row of an image table: the sprite of an ImageType.
#include "foundation/ImageType.h"
#include "foundation/Sprite.h"

namespace kestrel {

struct ImageParam {
    ImageType type = ImageType::none;
    Sprite sprite;
};

KESTREL_RECORD(ImageParam, type, sprite)

}  // namespace kestrel
