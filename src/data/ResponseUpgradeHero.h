/*
 * Answer to upgrading a hero: a status code with the data of both the player and the hero.
 */
#pragma once
#include "platform/base/Json.h"
#include "data/GSUserData.h"
#include "data/GsHeroData.h"
#include <cstdint>
#include <vector>

namespace kestrel {

struct ResponseUpgradeHero {
    std::int32_t statusCode = 0;
    GSUserData playerData;
    GsHeroData heroData;
};
KESTREL_RECORD(ResponseUpgradeHero, statusCode, playerData, heroData)

}  // namespace kestrel
