/*
 * Serves one weapon's figures in several shapes: text tables, numbers per stat and attribute
 * objects for the hero screen. The listing methods put a subclass's own figure last through
 * Extra(), so a new weapon need not override them. ApplyGsData overwrites the figures and
 * UpdateStats then raises damage in place, so the growth has to come after the server's figures
 * and before damage is read. GetDamage adds the grade bonus on top without storing it.
 */
#include "data/BaseCommonSkillData.h"

#include "data/CharacterAttributeData.h"
#include "foundation/StatParam.h"
#include "platform/base/NumberFormat.h"

#include <stdexcept>
#include <typeinfo>

namespace kestrel {

std::shared_ptr<BaseCommonSkillData> BaseCommonSkillData::Clone() const {
    return std::make_shared<BaseCommonSkillData>(*this);
}

void BaseCommonSkillData::ApplyGsData(const BaseCommonSkillData& gs) {
    // Compares the exact dynamic classes, so a plain record also refuses a subclass's. The check
    // precedes the first assignment: a refused record leaves this one unchanged, and an override
    // can downcast `gs` once this call returns.
    if (typeid(gs) != typeid(*this)) {
        throw std::invalid_argument("server weapon record of the wrong kind for " + ToString(skillType));
    }
    damage = gs.damage;
    range = gs.range;
    cooldown = gs.cooldown;
    increasePercent = gs.increasePercent;
    // An empty list becomes two zero bonuses, because GetMaxDamage reads index 1 through at() and
    // would throw on an empty vector.
    damageIncreaseByLevel = gs.damageIncreaseByLevel.empty() ? std::vector<std::int32_t>{0, 0} : gs.damageIncreaseByLevel;
}

TextTable BaseCommonSkillData::GetDicSkillData() const {
    TextTable table;
    table.Set(StatParam::COOLDOWN, NumberFormat::OneDecimal(cooldown));
    table.Set(StatParam::RANGE, NumberFormat::OneDecimal(range));
    // The table shows damage at gold grade, while GetListSkillData shows it at the grade it is
    // given.
    table.Set(StatParam::DAMAGE, NumberFormat::OneDecimal(static_cast<std::int32_t>(GetMaxDamage())));
    if (auto extra = Extra()) table.Set(extra->figure.name, extra->figure.Text());
    return table;
}

std::vector<std::string> BaseCommonSkillData::GetListSkillData(std::int32_t levelId) const {
    std::vector<std::string> list{
        StatText::Default(cooldown), StatText::Default(range),
        StatText::Default(static_cast<std::int32_t>(GetDamage(static_cast<std::uint8_t>(levelId))))};
    if (auto extra = Extra()) list.push_back(extra->figure.Text());
    return list;
}

bool BaseCommonSkillData::HasStat(StatType type) const {
    return type == StatType::Damage || type == StatType::Range || type == StatType::Cooldown;
}

double BaseCommonSkillData::GetStatValue(StatType type) const {
    switch (type) {
        case StatType::Damage: return GetMaxDamage();
        case StatType::Range: return range;
        case StatType::Cooldown: return cooldown;
        default: return 0.0;
    }
}

std::shared_ptr<CharacterAttribute> BaseCommonSkillData::GetCharacterAttribute(CharacterAttributeType type,
                                                                               const IHeroScreenIcons* icons) const {
    std::string name = icons ? icons->GetCommonSkillName(skillType) : ToString(skillType);
    Sprite icon = icons ? icons->GetCommonSkillIcon(skillType) : Sprite{};
    if (type == CharacterAttributeType::Stat_Range) return CharacterAttributeData<float>::Make(type, name, icon, range);
    if (type == CharacterAttributeType::Stat_Damage) {
        // The bare field, with any level growth but no grade bonus; GetStatValue includes the gold
        // bonus.
        return CharacterAttributeData<std::int32_t>::Make(type, name, icon, damage);
    }
    return nullptr;
}

CharacterAttributes BaseCommonSkillData::GetCharacterAttributes(CharacterAttributeType type,
                                                                const IHeroScreenIcons* icons) const {
    CharacterAttributes list{
        CharacterAttributeData<float>::ForStat(type, StatType::Cooldown, icons, cooldown),
        CharacterAttributeData<float>::ForStat(type, StatType::Damage, icons, static_cast<float>(damage)),
        CharacterAttributeData<float>::ForStat(type, StatType::Range, icons, range),
    };
    if (auto extra = Extra()) {
        const SkillFigure& f = extra->figure;
        // The attribute keeps the figure's own number type, so an integral figure is stored as
        // int32 and not as float.
        if (f.integral) {
            list.push_back(CharacterAttributeData<std::int32_t>::ForStat(type, extra->stat, icons,
                                                                         static_cast<std::int32_t>(f.value)));
        } else {
            list.push_back(CharacterAttributeData<float>::ForStat(type, extra->stat, icons,
                                                                  static_cast<float>(f.value)));
        }
    }
    return list;
}

std::int16_t BaseCommonSkillData::GetDamage(std::uint8_t levelId) const {
    if (levelId <= 1) return static_cast<std::int16_t>(damage);
    // Silver (2) maps to index 0 and gold (3) to index 1. With damage 100 and bonuses {10, 25},
    // grades 1, 2 and 3 give 100, 110 and 125.
    return static_cast<std::int16_t>(damage + damageIncreaseByLevel.at(static_cast<std::size_t>(levelId) - 2));
}

std::int16_t BaseCommonSkillData::GetMaxDamage() const { return GetDamage(3); }

float BaseCommonSkillData::GetRange(std::int32_t) const { return range; }
float BaseCommonSkillData::GetMaxRange() const { return range; }
float BaseCommonSkillData::GetCooldown(std::int32_t) const { return cooldown; }
float BaseCommonSkillData::GetMaxCooldown() const { return cooldown; }

Sprite BaseCommonSkillData::GetSpriteIcon(std::uint8_t levelId) const { return spriteIcons.at(levelId); }

// Growth is linear in the levels above 1 but starts from the current damage, so a second call
// would compound it. With damage 50 and increasePercent 5, level 2 gives a growth of 2.5, which
// rounds to 2 and makes damage 52.
void BaseCommonSkillData::UpdateStats(std::int32_t level) {
    if (level <= 0) return;
    // Single precision throughout, so ties such as 2.5 land exactly and round to even.
    float growth = increasePercent * static_cast<float>(level - 1) / 100.0f * static_cast<float>(damage);
    damage += RoundHalfToEven(growth);
}

}  // namespace kestrel
