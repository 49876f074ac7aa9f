#pragma once
// The sprite shown for one stat type.
#include "foundation/Sprite.h"
#include "foundation/StatType.h"
#include "platform/base/Json.h"

namespace kestrel {

struct UIStatConfig {
    kestrel::StatType StatType = kestrel::StatType::None;
    Sprite StatSprite;
};

KESTREL_RECORD(UIStatConfig, StatType, StatSprite)

}  // namespace kestrel
