#pragma once
// One row of the hero screen's stats.
#include "foundation/Sprite.h"

#include <string>

namespace kestrel {

struct UIStatData {
    Sprite StatIcon;
    std::string StatTitle;
    float StatValue = 0.0f;
    float StatUpgradeValue = 0.0f;
};

}  // namespace kestrel
