#pragma once
// One hero as the lobby and the battle see it: the account's record (level, cards,
// trophies, owned or not), base statistics raised to the level, and the weapon and
// private-skill records for the current and the next level.
//
// Copies are shallow (Clone, copy construction): a copy shares the stats record, the
// account record and the four skill tables with the model it came from, so an upgrade
// through one is seen by all. The stats record is the one the server configuration
// delivered (shared with it), or the content's record until then.
//
// The hero screen's rows are built from this model by HeroStatRows (lobby/heroes).
#include "data/AllCommonSkills.h"
#include "data/GsHeroData.h"
#include "data/HeroStatsData.h"
#include "data/IHeroScreenIcons.h"
#include "data/PrivateSkillsConfig.h"
#include "data/SkillFigure.h"
#include "data/TextTable.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestrel {

class HeroesStatsConfig;
class KestrelConfig;
class World;

class HeroDataModel {
public:
    using CommonSkillTable = std::map<CommonSkillType, std::shared_ptr<BaseCommonSkillData>>;
    using PrivateSkillTable = std::map<PrivateSkillType, std::shared_ptr<BasePrivateSkillData>>;

    // The three weapons in the order screens and tables list them.
    static constexpr std::array<CommonSkillType, 3> kWeapons{CommonSkillType::bomb, CommonSkillType::longGun,
                                                             CommonSkillType::shortgun};
    // "BOMB", "LONGGUN", "SHORTGUN".
    static const char* WeaponTitle(CommonSkillType type);

    HeroType heroType = HeroType::None;
    std::string heroName;
    bool idDone = false;  // the hero's content is complete: screens offer only such heroes
    Sprite avatar;
    std::shared_ptr<HeroStatsData> statsOfHero;  // null until content or the server gives one
    std::shared_ptr<GsHeroData> gsData = std::make_shared<GsHeroData>();
    bool hasData = false;  // the account owns the hero
    std::shared_ptr<CommonSkillTable> dicCommonSkills = std::make_shared<CommonSkillTable>();
    std::shared_ptr<CommonSkillTable> dicNextCommonSkills = std::make_shared<CommonSkillTable>();
    std::shared_ptr<PrivateSkillTable> dicPrivateSkills = std::make_shared<PrivateSkillTable>();
    std::shared_ptr<PrivateSkillTable> dicNextPrivateSkills = std::make_shared<PrivateSkillTable>();

    // Where the weapon and private-skill records come from; either may be absent.
    std::shared_ptr<AllCommonSkills> commonSkills;
    std::shared_ptr<PrivateSkillsConfig> privateSkills;

    const Sprite& Avatar() const { return avatar; }
    const std::shared_ptr<HeroStatsData>& StatsOfHero() const { return statsOfHero; }
    void SetSkillConfigs(std::shared_ptr<AllCommonSkills> weapons, std::shared_ptr<PrivateSkillsConfig> skills);

    // --- state
    int Level() const { return gsData->heroLevel; }
    int GetLevel() const { return Level(); }
    int GetNextLevel() const { return Level() + 1; }
    // Owned, or developer mode is on in `world`.
    bool IsUnlock(World& world) const;
    bool HasLocalData() const { return idDone; }
    void SetLocked() { hasData = false; }
    // Owned, back to level 1 with no cards or trophies.
    void Unlock();
    void AddHeroCard(int count) { gsData->heroCard += count; }
    void AddHeroTrophies(int count) { gsData->trophies += count; }
    // Not owned, with a new account record at level 1.
    void ResetData();
    // Takes the account's record (shared) and owns the hero.
    void SetGSData(std::shared_ptr<GsHeroData> record);
    // Logs "Init hero data model", raises a level of 0 to 1, owns the hero when `settings`
    // (may be null) unlock all heroes, and takes the content's stats record when it has none yet.
    void OnInit(const HeroesStatsConfig& stats, const KestrelConfig* settings);

    // --- levels
    // Shares `stats` (the server's record), raises it to the account level and builds the
    // skill tables once: entries already present stay.
    void SetGsStatsConfig(std::shared_ptr<HeroStatsData> stats);
    // After the server accepted an upgrade: one level up, stats raised, tables replaced.
    bool UpgradeLevel();
    // A copy of the stats raised to the next level: what an upgrade will produce.
    std::shared_ptr<HeroStatsData> GetNext() const;

    // --- figures
    int GetHealth() const;
    int GetNextHealth() const;
    float GetSpeed() const;
    float GetNextSpeed() const;
    // Maximum (gold) damage of the three weapons plus the private skill's damage.
    int GetDamage() const;
    int GetNextDamage() const;
    int GetDamage(CommonSkillType type) const;
    int GetNextDamage(CommonSkillType type) const;
    int GetDamage(PrivateSkillType type) const;
    int GetNextDamage(PrivateSkillType type) const;
    bool HasDamage(PrivateSkillType type) const;
    bool HasNextDamage(PrivateSkillType type) const;

    // --- skill records of the current (or next) level; null when the hero has none
    std::shared_ptr<BaseCommonSkillData> CommonSkill(CommonSkillType type, bool next = false) const;
    std::shared_ptr<BasePrivateSkillData> PrivateSkill(PrivateSkillType type, bool next = false) const;
    // The hero's own private skill (numbered like the hero).
    PrivateSkillType OwnSkillType() const {
        return static_cast<PrivateSkillType>(static_cast<int>(heroType));
    }
    bool HasStatInCommonSkill(StatType stat, CommonSkillType type) const;
    bool HasStatInPrivateSkill(StatType stat, PrivateSkillType type) const;

    // --- text tables (values in invariant decimal form)
    // {"Health"}: the current figure when `level` is the account level, the next one otherwise.
    TextTable GetDicHealthData(int level, float& total) const;
    TextTable GetDicUpgradeHealthData(float& total, float& upgrade) const;
    // Each weapon's maximum damage (current table at the account level, next table
    // otherwise), plus the private skill's "Damage" when it has one.
    TextTable GetDicDamageData(int level, float& total) const;
    TextTable GetDicUpgradeDamageData(float& total, float& upgrade) const;
    TextTable GetDicSpeedData(float& total) const;
    TextTable GetDicRangeData(float& total) const;

    CharacterAttributes GetAttributes(StatType stat, const IHeroScreenIcons* icons = nullptr) const;

    std::shared_ptr<HeroDataModel> Clone() const { return std::make_shared<HeroDataModel>(*this); }

private:
    static std::shared_ptr<BaseCommonSkillData> Find(const CommonSkillTable& table, CommonSkillType type);
    static std::shared_ptr<BasePrivateSkillData> Find(const PrivateSkillTable& table, PrivateSkillType type);
    void FillCommonSkills(const CommonSkillConfig& config, bool replace);
    void FillPrivateSkills(bool replace);
    int SumMaxDamage(const CommonSkillTable& table) const;
    std::vector<SkillFigure> HealthFigures(int level) const;
    std::vector<SkillFigure> DamageFigures(int level) const;
    static TextTable ToTable(const std::vector<SkillFigure>& figures);
    static TextTable UpgradeTable(const std::vector<SkillFigure>& current, const std::vector<SkillFigure>& next,
                                  float& total, float& upgrade);
};

void to_json(nlohmann::json& j, const HeroDataModel& m);
void from_json(const nlohmann::json& j, HeroDataModel& m);

}  // namespace kestrel
