/*
 * Answer to selecting a hero, made up of a status code alone.
 */
#pragma once
#include "platform/base/Json.h"

#include <cstdint>
#include <vector>

namespace kestrel {

struct ResponseSelectHero {
    std::int32_t statusCode = 0;
};
KESTREL_RECORD(ResponseSelectHero, statusCode)

}  // namespace kestrel
