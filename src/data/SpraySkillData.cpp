/*
 * Takes the server's range, duration and damage and presents them as rows and stats. Duration is
 * not among the stat pairs, so the attribute list gets it through AddAttributes instead.
 */
#include "data/SpraySkillData.h"

#include "data/CharacterAttributeData.h"
#include "foundation/StatParam.h"

namespace kestrel {

void SpraySkillData::ApplyData(const BasePrivateSkillData& gs) {
    BasePrivateSkillData::ApplyData(gs);  // checks the class, takes the cooldown
    // The cast relies on the class check in the base call, so that call must come first.
    const auto& server = static_cast<const SpraySkillData&>(gs);
    range = server.range;
    duration = server.duration;
    damage = server.damage;
}

std::vector<SkillFigure> SpraySkillData::GetSkillFigures() const {
    std::vector<SkillFigure> figures;
    // A spray with damage 0 gives two rows, range and duration; with damage 5 it gives three,
    // damage first.
    if (damage != 0) figures.push_back(SkillFigure::Of(StatParam::DAMAGE, damage));
    figures.push_back(SkillFigure::Of(StatParam::RANGE, range));
    figures.push_back(SkillFigure::Of(StatParam::DURATION, duration));
    return figures;
}

std::vector<BasePrivateSkillData::StatValue> SpraySkillData::Stats() const {
    return {{StatType::Damage, damage}, {StatType::Range, range}};
}

std::vector<BasePrivateSkillData::StatValue> SpraySkillData::AttributeStats() const {
    return {{StatType::Damage, damage}, {StatType::Range, range}};
}

// Appends to the list without clearing it. Without icons the entry gets an empty Sprite.
void SpraySkillData::AddAttributes(CharacterAttributeType type, const IHeroScreenIcons* icons,
                                   CharacterAttributes& list) const {
    list.push_back(CharacterAttributeData<float>::Make(
        type, "Duration", icons ? icons->GetStatIcon(StatType::Cooldown) : Sprite{}, duration));
}

}  // namespace kestrel
