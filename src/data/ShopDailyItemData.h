#pragma once
#include "platform/base/Json.h"

#include <string>

namespace kestrel {

struct ShopDailyItemData {
    int dailyItemId = 0;  // the day's box id; 0 = taken
    std::string dailyItemSprite;
};
KESTREL_RECORD(ShopDailyItemData, dailyItemId, dailyItemSprite)

}  // namespace kestrel
