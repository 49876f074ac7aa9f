/*
 * Answer to buying a coin pack: a status code and the player's data.
 */
#pragma once
#include "platform/base/Json.h"
#include "data/GSUserData.h"
#include <cstdint>
#include <vector>

namespace kestrel {

struct ResponseBuyCoinPack {
    std::int32_t statusCode = 0;
    GSUserData playerData;
};
KESTREL_RECORD(ResponseBuyCoinPack, statusCode, playerData)

}  // namespace kestrel
