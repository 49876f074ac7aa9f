/*
 * Answer to a daily purchase: a status code, the player's data and the data of an opened box.
 */
#pragma once
#include "platform/base/Json.h"
#include "data/GSOpenBox.h"
#include "data/GSUserData.h"
#include <cstdint>
#include <vector>

namespace kestrel {

struct ResponseBuyDaily {
    std::int32_t statusCode = 0;
    GSUserData playerData;
    GSOpenBox boxData;
};
KESTREL_RECORD(ResponseBuyDaily, statusCode, playerData, boxData)

}  // namespace kestrel
