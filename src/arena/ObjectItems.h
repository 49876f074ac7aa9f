#pragma once
// The whole item layout of a battle, as sent to each client that finished loading.
#include "arena/ItemData.h"
#include "platform/base/Json.h"

#include <vector>

namespace kestrel {

struct ObjectItems {
    std::vector<ItemData> listItemData;

    bool operator==(const ObjectItems&) const = default;
};

KESTREL_RECORD(ObjectItems, listItemData)

}  // namespace kestrel
