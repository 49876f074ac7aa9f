/*
 * Combines a hero's account record, stats record and skill records into the figures and attributes
 * shown for that hero. Skill records sit in two sets of tables, for the current level and for the
 * next. SetGsStatsConfig fills them and UpgradeLevel replaces them, so SetSkillConfigs has to come
 * before either. The damage getters and figure builders read these tables and pass over missing
 * records. Figures are named numbers first; they are totalled as numbers and then turned into text
 * tables.
 */
#include "data/HeroDataModel.h"

#include "data/CharacterAttributeData.h"
#include "data/HeroesStatsConfig.h"
#include "foundation/DevMode.h"
#include "foundation/KestrelConfig.h"
#include "foundation/StatParam.h"
#include "platform/base/Log.h"
#include "platform/core/World.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>

namespace kestrel {

namespace {

std::string Upper(std::string text) {
    // Taking each byte as unsigned char matters because toupper is undefined for negative values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The result points into `figures`, so callers keep the vector in a local variable for as long as
// they use the pointer.
const SkillFigure* FindFigure(const std::vector<SkillFigure>& figures, const std::string& name) {
    for (const SkillFigure& f : figures) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

}  // namespace

const char* HeroDataModel::WeaponTitle(CommonSkillType type) {
    switch (type) {
        case CommonSkillType::bomb:
            return StatParam::BOMB;
        case CommonSkillType::longGun:
            return StatParam::LONGGUN;
        // Any type other than bomb and longGun gets the shotgun title, not just shortgun.
        default:
            return StatParam::SHORTGUN;
    }
}

// Null when the table has no record of that type, which is the case for all types until the tables
// are filled.
std::shared_ptr<BaseCommonSkillData> HeroDataModel::CommonSkill(CommonSkillType type, bool next) const {
    return Find(next ? *dicNextCommonSkills : *dicCommonSkills, type);
}

// FillPrivateSkills puts one record into both tables, so after it has run `next` makes no
// difference for the hero's own skill.
std::shared_ptr<BasePrivateSkillData> HeroDataModel::PrivateSkill(PrivateSkillType type, bool next) const {
    return Find(next ? *dicNextPrivateSkills : *dicPrivateSkills, type);
}

// Only stores the configs; the skill tables stay as they are until SetGsStatsConfig or
// UpgradeLevel runs.
void HeroDataModel::SetSkillConfigs(std::shared_ptr<AllCommonSkills> weapons,
                                    std::shared_ptr<PrivateSkillsConfig> skills) {
    commonSkills = std::move(weapons);
    privateSkills = std::move(skills);
}

// Enabled dev mode opens a hero without touching hasData, so the hero closes again when the mode
// is off.
bool HeroDataModel::IsUnlock(World& world) const {
    if (hasData) return true;
    DevMode* dev = DevMode::Of(world);
    return dev && dev->isEnable;
}

// Writes into the current account record, so others holding that record see the change; ResetData
// makes a new one instead.
void HeroDataModel::Unlock() {
    hasData = true;
    gsData->heroLevel = 1;
    gsData->heroCard = 0;
    gsData->trophies = 0;
}

void HeroDataModel::ResetData() {
    hasData = false;
    // A fresh record replaces the old one, so a record handed in through SetGSData keeps its
    // values for whoever else holds it.
    gsData = std::make_shared<GsHeroData>();
    gsData->index = static_cast<std::int32_t>(heroType);
    gsData->heroLevel = 1;
    gsData->heroCard = 0;
    gsData->trophies = 0;
}

// Keeps the caller's record itself, so a later upgrade writes into it; null is ignored and leaves
// the hero as it was. Stats and skill tables are not recomputed for the new level here, so this
// belongs before SetGsStatsConfig.
void HeroDataModel::SetGSData(std::shared_ptr<GsHeroData> record) {
    if (!record) return;
    gsData = std::move(record);
    hasData = true;
}

void HeroDataModel::OnInit(const HeroesStatsConfig& stats, const KestrelConfig* settings) {
    Log::Info("Init hero data model");
    // A record with level 0 counts as level 1, the level a newly unlocked hero starts at.
    if (gsData->heroLevel == 0) gsData->heroLevel = 1;
    if (settings && settings->UNLOCK_ALL_HEROES) hasData = true;
    // Fills in a stats record only when there is none, so one set earlier is not overwritten.
    if (!statsOfHero) statsOfHero = stats.GetHeroStats(heroType, Level());
}

std::shared_ptr<BaseCommonSkillData> HeroDataModel::Find(const CommonSkillTable& table, CommonSkillType type) {
    auto it = table.find(type);
    return it == table.end() ? nullptr : it->second;
}

std::shared_ptr<BasePrivateSkillData> HeroDataModel::Find(const PrivateSkillTable& table, PrivateSkillType type) {
    auto it = table.find(type);
    return it == table.end() ? nullptr : it->second;
}

// At level 3 the current table gets copies raised to 3 and the next table copies raised to 4. The
// config's own records are not raised, so the tables can be rebuilt from them after each upgrade.
void HeroDataModel::FillCommonSkills(const CommonSkillConfig& config, bool replace) {
    for (CommonSkillType type : kWeapons) {
        auto current = config.GetSkillData(type, Level());
        auto next = config.GetSkillData(type, Level() + 1);
        if (replace) {
            (*dicCommonSkills)[type] = current;
            (*dicNextCommonSkills)[type] = next;
        } else {
            // emplace leaves an existing entry alone, so a second fill without `replace` adds
            // missing weapons but does not refresh those already there.
            dicCommonSkills->emplace(type, current);
            dicNextCommonSkills->emplace(type, next);
        }
    }
}

// The own skill is not raised with the hero level: the same record goes into both tables. Without
// a config or a record for this skill the tables stay untouched.
void HeroDataModel::FillPrivateSkills(bool replace) {
    if (!privateSkills) return;
    std::shared_ptr<BasePrivateSkillData> record = privateSkills->GetSkillData(OwnSkillType());
    if (!record) return;
    if (replace) {
        (*dicPrivateSkills)[OwnSkillType()] = record;
        (*dicNextPrivateSkills)[OwnSkillType()] = record;
    } else {
        dicPrivateSkills->emplace(OwnSkillType(), record);
        dicNextPrivateSkills->emplace(OwnSkillType(), record);
    }
}

// Takes over the given record and raises it in place to the hero's level. Null changes nothing.
void HeroDataModel::SetGsStatsConfig(std::shared_ptr<HeroStatsData> stats) {
    if (!stats) return;
    statsOfHero = std::move(stats);
    statsOfHero->UpdateStats(Level());
    // A hero without weapon records gets no tables at all.
    std::shared_ptr<CommonSkillConfig> config = commonSkills ? commonSkills->GetCommonSkillData(heroType) : nullptr;
    if (!config) return;
    FillCommonSkills(*config, false);
    FillPrivateSkills(false);
}

bool HeroDataModel::UpgradeLevel() {
    // The level goes up first because everything below is computed from Level(). Going from 3 to 4
    // leaves the current table at 4 and the next at 5.
    gsData->heroLevel += 1;
    if (statsOfHero) statsOfHero->UpdateStats(Level());
    if (auto config = commonSkills ? commonSkills->GetCommonSkillData(heroType) : nullptr) FillCommonSkills(*config, true);
    FillPrivateSkills(true);
    // No cost or level limit is checked in this method, and the result is true on every call;
    // whoever calls it decides whether the upgrade is allowed.
    return true;
}

// Raises a clone, so looking ahead does not change the hero's own stats. Without stats it returns
// a default record and not null, which GetNextHealth and GetNextSpeed rely on when they
// dereference it.
std::shared_ptr<HeroStatsData> HeroDataModel::GetNext() const {
    if (!statsOfHero) return std::make_shared<HeroStatsData>();
    std::shared_ptr<HeroStatsData> next = statsOfHero->Clone();
    next->UpdateStats(Level() + 1);
    return next;
}

int HeroDataModel::GetHealth() const { return statsOfHero ? statsOfHero->health : 0; }
int HeroDataModel::GetNextHealth() const { return GetNext()->health; }
float HeroDataModel::GetSpeed() const { return statsOfHero ? statsOfHero->speed : 0.0f; }
float HeroDataModel::GetNextSpeed() const { return GetNext()->speed; }

int HeroDataModel::SumMaxDamage(const CommonSkillTable& table) const {
    int sum = 0;
    for (CommonSkillType type : kWeapons) {
        if (auto record = Find(table, type)) sum += record->GetMaxDamage();
    }
    return sum;
}

// Adds the own skill to the weapons' maximum damage: weapons of 100 and 80 with a skill of 40 give
// 220.
int HeroDataModel::GetDamage() const { return SumMaxDamage(*dicCommonSkills) + GetDamage(OwnSkillType()); }
int HeroDataModel::GetNextDamage() const {
    return SumMaxDamage(*dicNextCommonSkills) + GetNextDamage(OwnSkillType());
}

int HeroDataModel::GetDamage(CommonSkillType type) const {
    auto record = Find(*dicCommonSkills, type);
    return record ? record->GetMaxDamage() : 0;
}

int HeroDataModel::GetNextDamage(CommonSkillType type) const {
    auto record = Find(*dicNextCommonSkills, type);
    return record ? record->GetMaxDamage() : 0;
}

// Zero also stands for a missing record, so HasDamage is the way to learn whether the skill has a
// damage stat.
int HeroDataModel::GetDamage(PrivateSkillType type) const {
    auto record = Find(*dicPrivateSkills, type);
    return record ? record->GetStat<int>(StatType::Damage) : 0;
}

int HeroDataModel::GetNextDamage(PrivateSkillType type) const {
    auto record = Find(*dicNextPrivateSkills, type);
    return record ? record->GetStat<int>(StatType::Damage) : 0;
}

bool HeroDataModel::HasDamage(PrivateSkillType type) const {
    auto record = Find(*dicPrivateSkills, type);
    return record && record->HasStat(StatType::Damage);
}

bool HeroDataModel::HasNextDamage(PrivateSkillType type) const {
    auto record = Find(*dicNextPrivateSkills, type);
    return record && record->HasStat(StatType::Damage);
}

bool HeroDataModel::HasStatInCommonSkill(StatType stat, CommonSkillType type) const {
    auto record = Find(*dicCommonSkills, type);
    return record && record->HasStat(stat);
}

bool HeroDataModel::HasStatInPrivateSkill(StatType stat, PrivateSkillType type) const {
    auto record = Find(*dicPrivateSkills, type);
    return record && record->HasStat(stat);
}

// Knows two levels only: any level other than the current one yields the next level's health. For
// a hero at level 3, asking for 7 gives the value for 4.
std::vector<SkillFigure> HeroDataModel::HealthFigures(int level) const {
    int health = level == Level() ? GetHealth() : GetNextHealth();
    return {SkillFigure::Of(StatParam::HEALTH, health)};
}

std::vector<SkillFigure> HeroDataModel::DamageFigures(int level) const {
    // The same two-level rule as in HealthFigures: any other level means the next table.
    const CommonSkillTable& table = level == Level() ? *dicCommonSkills : *dicNextCommonSkills;
    std::vector<SkillFigure> figures;
    for (CommonSkillType type : kWeapons) {
        if (auto record = Find(table, type)) {
            figures.push_back(
                SkillFigure::Of(WeaponTitle(type), static_cast<std::int32_t>(record->GetMaxDamage())));
        }
    }
    // Read from the current table for both levels, so the own skill shows up in an upgrade table
    // with a gain of zero.
    if (auto skill = Find(*dicPrivateSkills, OwnSkillType())) {
        std::vector<SkillFigure> own = skill->GetSkillFigures();
        if (const SkillFigure* damage = FindFigure(own, StatParam::DAMAGE)) {
            // Renamed from the general damage title to the skill's type in capitals, so that its
            // row stands beside the weapon rows under its own name. A skill without a damage
            // figure, such as the dash or the heal, adds no row.
            figures.push_back({Upper(ToString(OwnSkillType())), damage->value, damage->integral});
        }
    }
    return figures;
}

TextTable HeroDataModel::ToTable(const std::vector<SkillFigure>& figures) {
    TextTable table;
    for (const SkillFigure& f : figures) table.Set(f.name, f.Text());
    return table;
}

// Rows follow `next`: 100 now and 120 next gives the text "100 + 20", a total of 100 and an
// upgrade of 20. A name found only in `current` counts towards the total but gets no row.
TextTable HeroDataModel::UpgradeTable(const std::vector<SkillFigure>& current, const std::vector<SkillFigure>& next,
                                      float& total, float& upgrade) {
    double currentTotal = 0.0;
    double nextTotal = 0.0;
    for (const SkillFigure& f : current) currentTotal += f.value;
    TextTable table;
    for (const SkillFigure& n : next) {
        nextTotal += n.value;
        const SkillFigure* c = FindFigure(current, n.name);
        // A figure that first appears at the next level starts from 0, so its whole value is shown
        // as gain.
        SkillFigure now = c ? *c : SkillFigure{n.name, 0.0, n.integral};
        // The gain is marked integral only if both sides are, since a fraction on either side can
        // leave one in the difference.
        SkillFigure gain{n.name, n.value - now.value, n.integral && now.integral};
        table.Set(n.name, fmt::format("{0} + {1}", now.Text(), gain.Text()));
    }
    total = static_cast<float>(currentTotal);
    upgrade = static_cast<float>(nextTotal - currentTotal);
    return table;
}

TextTable HeroDataModel::GetDicHealthData(int level, float& total) const {
    std::vector<SkillFigure> figures = HealthFigures(level);
    // HealthFigures returns exactly one figure, so front() has an element to read.
    total = static_cast<float>(figures.front().value);
    return ToTable(figures);
}

TextTable HeroDataModel::GetDicUpgradeHealthData(float& total, float& upgrade) const {
    return UpgradeTable(HealthFigures(Level()), HealthFigures(Level() + 1), total, upgrade);
}

TextTable HeroDataModel::GetDicDamageData(int level, float& total) const {
    std::vector<SkillFigure> figures = DamageFigures(level);
    double sum = 0.0;
    for (const SkillFigure& f : figures) sum += f.value;
    total = static_cast<float>(sum);
    return ToTable(figures);
}

TextTable HeroDataModel::GetDicUpgradeDamageData(float& total, float& upgrade) const {
    return UpgradeTable(DamageFigures(Level()), DamageFigures(Level() + 1), total, upgrade);
}

TextTable HeroDataModel::GetDicSpeedData(float& total) const {
    std::vector<SkillFigure> figures{SkillFigure::Of(StatParam::SPEED, GetSpeed())};
    if (auto skill = Find(*dicPrivateSkills, OwnSkillType())) {
        std::vector<SkillFigure> own = skill->GetSkillFigures();
        const SkillFigure* range = FindFigure(own, StatParam::RANGE);
        // A skill with a range but no damage is treated as movement and added to the speed: speed
        // 5 and a dash of 3 total 8. GetDicRangeData tests for the opposite, so no skill is
        // counted in both tables.
        if (!FindFigure(own, StatParam::DAMAGE) && range) {
            figures.push_back({Upper(ToString(OwnSkillType())), range->value, range->integral});
        }
    }
    double sum = 0.0;
    for (const SkillFigure& f : figures) sum += f.value;
    total = static_cast<float>(sum);
    return ToTable(figures);
}

TextTable HeroDataModel::GetDicRangeData(float& total) const {
    std::vector<SkillFigure> figures;
    // The content's records, not raised: range does not grow with the level.
    if (auto config = commonSkills ? commonSkills->GetCommonSkillData(heroType) : nullptr) {
        for (CommonSkillType type : kWeapons) {
            if (auto record = config->GetSkillData(type)) {
                figures.push_back(SkillFigure::Of(WeaponTitle(type), record->GetMaxRange()));
            }
        }
    }
    if (auto skill = Find(*dicPrivateSkills, OwnSkillType())) {
        std::vector<SkillFigure> own = skill->GetSkillFigures();
        const SkillFigure* range = FindFigure(own, StatParam::RANGE);
        if (FindFigure(own, StatParam::DAMAGE) && range) {
            figures.push_back({Upper(ToString(OwnSkillType())), range->value, range->integral});
        }
    }
    double sum = 0.0;
    for (const SkillFigure& f : figures) sum += f.value;
    // The total is the mean, not the sum: ranges 6, 10, 5 and 7 give 28 / 4 = 7. The empty case is
    // handled apart to avoid dividing zero by zero.
    total = figures.empty() ? 0.0f : static_cast<float>(sum / static_cast<double>(figures.size()));
    return ToTable(figures);
}

// Collects attributes in a fixed order: the hero's own stats, then the weapons in kWeapons order,
// then the own skill. A stat type without a case gives an empty list.
CharacterAttributes HeroDataModel::GetAttributes(StatType stat, const IHeroScreenIcons* icons) const {
    CharacterAttributes list;
    // A record may have no attribute of the requested kind and return null; dropping it here keeps
    // null entries out of the list.
    auto add = [&list](std::shared_ptr<CharacterAttribute> a) {
        if (a) list.push_back(std::move(a));
    };
    std::shared_ptr<BasePrivateSkillData> skill = Find(*dicPrivateSkills, OwnSkillType());
    auto weaponsAttribute = [&](CharacterAttributeType kind) {
        for (CommonSkillType type : kWeapons) {
            if (auto record = Find(*dicCommonSkills, type)) add(record->GetCharacterAttribute(kind, icons));
        }
    };
    // Unlike weaponsAttribute, which takes one attribute from each weapon, this takes the whole
    // list of a single weapon.
    auto weaponList = [&](CommonSkillType type, CharacterAttributeType kind) {
        if (auto record = Find(*dicCommonSkills, type)) {
            for (auto& a : record->GetCharacterAttributes(kind, icons)) add(a);
        }
    };
    switch (stat) {
        case StatType::Health:
            if (statsOfHero) add(statsOfHero->GetCharacterAttribute(CharacterAttributeType::Stat_Health, icons));
            if (skill) add(skill->GetCharacterAttribute(CharacterAttributeType::Stat_Health, icons));
            break;
        case StatType::Damage:
            weaponsAttribute(CharacterAttributeType::Stat_Damage);
            if (skill) add(skill->GetCharacterAttribute(CharacterAttributeType::Stat_Damage, icons));
            break;
        case StatType::Speed:
            if (statsOfHero) add(statsOfHero->GetCharacterAttribute(CharacterAttributeType::Stat_Speed, icons));
            weaponsAttribute(CharacterAttributeType::Stat_Speed);
            if (skill) add(skill->GetCharacterAttribute(CharacterAttributeType::Stat_Speed, icons));
            break;
        case StatType::Range:
            weaponsAttribute(CharacterAttributeType::Stat_Range);
            if (skill) add(skill->GetCharacterAttribute(CharacterAttributeType::Stat_Range, icons));
            break;
        case StatType::Bomb: weaponList(CommonSkillType::bomb, CharacterAttributeType::Weapon_Bomb); break;
        case StatType::Longgun: weaponList(CommonSkillType::longGun, CharacterAttributeType::Weapon_Longgun); break;
        case StatType::Shortgun: weaponList(CommonSkillType::shortgun, CharacterAttributeType::Weapon_Shortgun); break;
        case StatType::Skill:
            if (skill) {
                for (auto& a : skill->GetCharacterAttributes(CharacterAttributeType::Skill, icons)) add(a);
            }
            break;
        default: break;
    }
    return list;
}

// Writes the content fields only; account data, stats and skill tables are left out. The
// heroes.json check takes its permitted member names from this output, so a new content field has
// to be added both here and in from_json.
void to_json(nlohmann::json& j, const HeroDataModel& m) {
    j = nlohmann::json::object();
    j["heroType"] = m.heroType;
    j["heroName"] = m.heroName;
    j["idDone"] = m.idDone;
    j["avatar"] = m.avatar;
}

void from_json(const nlohmann::json& j, HeroDataModel& m) {
    json::ExpectObject(j);
    json::ReadMember(j, "heroType", m.heroType);
    json::ReadMember(j, "heroName", m.heroName);
    json::ReadMember(j, "idDone", m.idDone);
    json::ReadMember(j, "avatar", m.avatar);
}

}  // namespace kestrel
