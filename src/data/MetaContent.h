#pragma once
// The lobby's shared tables (boxes, leagues, mastery, shop, battle rewards) as content checks.
#include "foundation/ContentCheck.h"

#include <vector>

namespace kestrel {

class MetaContent {
public:
    static std::vector<ContentCheck::Table> Tables();
};

}  // namespace kestrel
