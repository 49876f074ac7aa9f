/*
 * Builds the text table, stat lookups and hero screen attributes of a private skill from lists
 * that its subclass supplies. GetSkillFigures feeds the table, Stats the lookups and
 * AttributeStats the screen, so one number may carry a different label in each.
 */
#include "data/BasePrivateSkillData.h"

#include "data/CharacterAttributeData.h"
#include "foundation/StatParam.h"

#include <stdexcept>
#include <typeinfo>

namespace kestrel {

TextTable BasePrivateSkillData::GetDicSkillData() const {
    TextTable table;
    table.Set(StatParam::COOLDOWN, StatText::Default(cooldown));
    for (const SkillFigure& figure : GetSkillFigures()) table.Set(figure.name, figure.Text());
    return table;
}

bool BasePrivateSkillData::HasStat(StatType type) const {
    for (const StatValue& stat : Stats()) {
        if (stat.type == type) return true;
    }
    return false;
}

// The first matching entry wins. A result of 0 can also be a real value, so HasStat is needed to
// tell an absent stat from a zero one.
double BasePrivateSkillData::GetStatValue(StatType type) const {
    for (const StatValue& stat : Stats()) {
        if (stat.type == type) return stat.value;
    }
    return 0.0;
}

void BasePrivateSkillData::CheckSameClass(const BasePrivateSkillData& gs) const {
    if (typeid(gs) != typeid(*this)) {
        throw std::invalid_argument("server skill record of the wrong kind for " + ToString(skillType));
    }
}

void BasePrivateSkillData::ApplyData(const BasePrivateSkillData& gs) {
    // Throws before anything is written; overrides call this method first and then rely on the
    // check for their downcast.
    CheckSameClass(gs);
    cooldown = gs.cooldown;
}

std::shared_ptr<CharacterAttribute> BasePrivateSkillData::GetCharacterAttribute(
    CharacterAttributeType, const IHeroScreenIcons*) const {
    return nullptr;
}

CharacterAttributes BasePrivateSkillData::GetCharacterAttributes(CharacterAttributeType type,
                                                                 const IHeroScreenIcons* icons) const {
    CharacterAttributes list{
        CharacterAttributeData<float>::ForStat(type, StatType::Cooldown, icons, cooldown)};
    for (const StatValue& stat : AttributeStats()) {
        list.push_back(
            CharacterAttributeData<float>::ForStat(type, stat.type, icons, static_cast<float>(stat.value)));
    }
    // Runs last, so a subclass's further attributes follow the cooldown and the AttributeStats
    // entries.
    AddAttributes(type, icons, list);
    return list;
}

}  // namespace kestrel
