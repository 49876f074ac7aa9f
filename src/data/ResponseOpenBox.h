/*
 * Answer to opening a box: a status code, the opened box's data and the player's data.
 */
#pragma once
#include "platform/base/Json.h"
#include "data/GSOpenBox.h"
#include "data/GSUserData.h"
#include <cstdint>
#include <vector>

namespace kestrel {

struct ResponseOpenBox {
    std::int32_t statusCode = 0;
    GSOpenBox boxData;
    GSUserData playerData;
};
KESTREL_RECORD(ResponseOpenBox, statusCode, boxData, playerData)

}  // namespace kestrel
