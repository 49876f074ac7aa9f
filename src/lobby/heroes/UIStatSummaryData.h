#pragma once
// The one row a stat item shows.
#include "lobby/heroes/UIStatData.h"

namespace kestrel {

struct UIStatSummaryData {
    UIStatData uiStatData;
};

}  // namespace kestrel
