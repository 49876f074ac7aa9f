/*
 * Answer to buying a box: a status code and the player's data.
 */
#pragma once
#include "platform/base/Json.h"
#include "data/GSUserData.h"
#include <cstdint>
#include <vector>

namespace kestrel {

struct ResponseBuyBox {
    std::int32_t statusCode = 0;
    GSUserData playerData;
};
KESTREL_RECORD(ResponseBuyBox, statusCode, playerData)

}  // namespace kestrel
