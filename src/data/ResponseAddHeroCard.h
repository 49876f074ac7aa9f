/*
 * Carries one hero's data in the answer, with no status code beside it.
 */
#pragma once
#include "platform/base/Json.h"
#include "data/GsHeroData.h"
#include <cstdint>
#include <vector>

namespace kestrel {

struct ResponseAddHeroCard {
    GsHeroData heroData;
};
KESTREL_RECORD(ResponseAddHeroCard, heroData)

}  // namespace kestrel
