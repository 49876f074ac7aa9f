/*
 * Pairs a short code with a 64-bit quantity and lists both for JSON.
 */
#pragma once
#include "platform/base/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

struct BoughtItem {
    std::int64_t quantity = 0;
    std::string shortCode;
};
KESTREL_RECORD(BoughtItem, quantity, shortCode)

}  // namespace kestrel
