/*
 * Request body naming the hero to upgrade, and nothing else.
 */
#pragma once
#include <cstdint>

namespace kestrel {

struct RequestUpgradeHero {
    std::int32_t heroId = 0;
};

}  // namespace kestrel
