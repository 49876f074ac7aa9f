/*
 * Keeps one stat's title, text and rows, and works out the current and upgraded totals and
 * averages from the rows at each call, so no stored figure can fall behind them.
 */
#pragma once
// The rows of a stat's pop-up detail.
#include "lobby/heroes/UIStatData.h"

#include <string>
#include <vector>

namespace kestrel {

struct UIStatDetailData {
    std::string Title;
    std::string Description;
    std::vector<UIStatData> listUIStatData;

    // A sum over the rows, not the largest of them: rows of 10, 20 and 30 give 60, and GetAvg then
    // gives 20.
    float GetMax() const {
        float sum = 0.0f;
        for (const UIStatData& row : listUIStatData) sum += row.StatValue;
        return sum;
    }
    float GetNextMax() const {
        float sum = 0.0f;
        for (const UIStatData& row : listUIStatData) sum += row.StatUpgradeValue;
        return sum;
    }
    // 0 for a detail without rows.
    float GetAvg() const {
        return listUIStatData.empty() ? 0.0f : GetMax() / static_cast<float>(listUIStatData.size());
    }
    float GetNextAvg() const {
        return listUIStatData.empty() ? 0.0f : GetNextMax() / static_cast<float>(listUIStatData.size());
    }
};

}  // namespace kestrel
