/*
 * Builds the summary and detail rows of one hero's stats from the hero model. The getters clear
 * the detail list before filling it, so the caller may reuse one object. Health and damage take
 * their summary straight from the model, whereas speed and range must fill the list first, because
 * their summary is computed from it.
 */
#include "lobby/heroes/HeroStatRows.h"

#include "foundation/StatParam.h"

#include <utility>

namespace kestrel {

UIStatData HeroStatRows::StatRow(StatType stat, std::string title, float value, float upgrade) const {
    UIStatData row;
    row.StatIcon = icons_ ? icons_->GetStatIcon(stat) : Sprite{};
    row.StatTitle = std::move(title);
    row.StatValue = value;
    row.StatUpgradeValue = upgrade;
    return row;
}

template <class T>
void HeroStatRows::AddSkillRows(StatType stat, const char* title, UIStatDetailData& detail) const {
    // A weapon whose record lacks the stat adds no row, so the list can be shorter than the number
    // of weapons.
    for (CommonSkillType type : HeroDataModel::kWeapons) {
        UIStatData row;
        if (TryGetUIStatDataInCommonSkill<T>(stat, type, row)) {
            // Replaces the stat name set by the lookup: speed passes a title that all its weapon
            // rows share, while damage and range pass null and get the weapon's name.
            row.StatTitle = title ? title : HeroDataModel::WeaponTitle(type);
            detail.listUIStatData.push_back(row);
        }
    }
    UIStatData row;
    if (TryGetUIStatDataInPrivateSkill<T>(stat, hero_.OwnSkillType(), row))
        detail.listUIStatData.push_back(row);
}

void HeroStatRows::GetHealthData(UIStatSummaryData& summary, UIStatDetailData& detail) const {
    summary.uiStatData = StatRow(StatType::Health, StatParam::HEALTH, static_cast<float>(hero_.GetHealth()),
                                 static_cast<float>(hero_.GetNextHealth()));
    detail.listUIStatData.clear();
    detail.listUIStatData.push_back(summary.uiStatData);
    UIStatData row;
    if (TryGetUIStatDataInPrivateSkill<int>(StatType::Health, hero_.OwnSkillType(), row)) {
        detail.listUIStatData.push_back(row);
    }
}

void HeroStatRows::GetDamageData(UIStatSummaryData& summary, UIStatDetailData& detail) const {
    summary.uiStatData = StatRow(StatType::Damage, StatParam::DAMAGE, static_cast<float>(hero_.GetDamage()),
                                 static_cast<float>(hero_.GetNextDamage()));
    detail.listUIStatData.clear();
    AddSkillRows<int>(StatType::Damage, nullptr, detail);
}

void HeroStatRows::GetSpeedData(UIStatSummaryData& summary, UIStatDetailData& detail) const {
    detail.listUIStatData.clear();
    detail.listUIStatData.push_back(
        StatRow(StatType::Speed, StatParam::SPEED, hero_.GetSpeed(), hero_.GetNextSpeed()));
    AddSkillRows<float>(StatType::Speed, StatParam::SPEED, detail);
    // Must come after the rows are added, since both figures are read from the filled list.
    summary.uiStatData = StatRow(StatType::Speed, StatParam::SPEED, detail.GetMax(), detail.GetNextMax());
}

void HeroStatRows::GetRangeData(UIStatSummaryData& summary, UIStatDetailData& detail) const {
    detail.listUIStatData.clear();
    AddSkillRows<float>(StatType::Range, nullptr, detail);
    summary.uiStatData = StatRow(StatType::Range, StatParam::RANGE, detail.GetAvg(), detail.GetNextAvg());
}

}  // namespace kestrel
