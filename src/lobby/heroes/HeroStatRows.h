#pragma once
// The hero screen's stat rows for one hero: a summary row and the detail rows of health,
// damage, speed and range, each with the current and the next level's figure. Icons and
// stat names come from `icons` when given (empty icons and the stat's name otherwise).
//
// Damage and range list the three weapons under their upper-case names, then the hero's
// private skill under its own name when its record carries the stat; speed lists the
// hero's speed, the weapons' speed figures and the skill's; health lists the hero's health
// and the skill's. The summary row: health and damage take the model's totals, speed the sum of
// its rows and range their mean.
#include "data/HeroDataModel.h"
#include "data/IHeroScreenIcons.h"
#include "lobby/heroes/UIStatData.h"
#include "lobby/heroes/UIStatDetailData.h"
#include "lobby/heroes/UIStatSummaryData.h"

namespace kestrel {

class HeroStatRows {
public:
    explicit HeroStatRows(const HeroDataModel& hero, const IHeroScreenIcons* icons = nullptr)
        : hero_(hero), icons_(icons) {}

    void GetHealthData(UIStatSummaryData& summary, UIStatDetailData& detail) const;
    void GetDamageData(UIStatSummaryData& summary, UIStatDetailData& detail) const;
    void GetSpeedData(UIStatSummaryData& summary, UIStatDetailData& detail) const;
    void GetRangeData(UIStatSummaryData& summary, UIStatDetailData& detail) const;

    // A weapon row: the stat from the current and the next table, read as T (int or float),
    // titled with the stat's name. False when the weapon's record lacks the stat.
    template <class T>
    bool TryGetUIStatDataInCommonSkill(StatType stat, CommonSkillType type, UIStatData& row) const;
    // A private-skill row, titled with the skill's name.
    template <class T>
    bool TryGetUIStatDataInPrivateSkill(StatType stat, PrivateSkillType type, UIStatData& row) const;

private:
    UIStatData StatRow(StatType stat, std::string title, float value, float upgrade) const;
    // The weapons' rows of `stat` (titled by `title`, or each weapon's name when null),
    // then the own skill's.
    template <class T>
    void AddSkillRows(StatType stat, const char* title, UIStatDetailData& detail) const;

    const HeroDataModel& hero_;
    const IHeroScreenIcons* icons_;
};

template <class T>
bool HeroStatRows::TryGetUIStatDataInCommonSkill(StatType stat, CommonSkillType type, UIStatData& row) const {
    if (!hero_.HasStatInCommonSkill(stat, type)) return false;
    std::shared_ptr<BaseCommonSkillData> current = hero_.CommonSkill(type);
    std::shared_ptr<BaseCommonSkillData> next = hero_.CommonSkill(type, true);
    row.StatIcon = icons_ ? icons_->GetCommonSkillIcon(type) : Sprite{};
    row.StatTitle = icons_ ? icons_->GetStatName(stat) : ToString(stat);
    row.StatValue = static_cast<float>(current->GetStat<T>(stat));
    row.StatUpgradeValue = static_cast<float>((next ? next : current)->template GetStat<T>(stat));
    return true;
}

template <class T>
bool HeroStatRows::TryGetUIStatDataInPrivateSkill(StatType stat, PrivateSkillType type,
                                                  UIStatData& row) const {
    if (!hero_.HasStatInPrivateSkill(stat, type)) return false;
    std::shared_ptr<BasePrivateSkillData> current = hero_.PrivateSkill(type);
    std::shared_ptr<BasePrivateSkillData> next = hero_.PrivateSkill(type, true);
    row.StatIcon = icons_ ? icons_->GetPrivateSkillIcon(type) : Sprite{};
    row.StatTitle = current->skillName;
    row.StatValue = static_cast<float>(current->GetStat<T>(stat));
    row.StatUpgradeValue = static_cast<float>((next ? next : current)->template GetStat<T>(stat));
    return true;
}

}  // namespace kestrel
