#pragma once
// The figures of one weapon (bomb, long gun or shotgun) of one hero.
//
// Damage grows with the hero's level (UpdateStats, applied to a copy) and with the
// weapon's grade (GetDamage: a flat bonus for silver and gold, added after the level
// growth). Range, cooldown and the subclasses' extras do not depend on the level.
#include "data/CharacterAttribute.h"
#include "data/IHeroScreenIcons.h"
#include "data/SkillFigure.h"
#include "data/StatText.h"
#include "data/TextTable.h"
#include "foundation/CommonSkillType.h"
#include "foundation/Sprite.h"
#include "foundation/StatType.h"
#include "platform/base/Json.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

class BaseCommonSkillData {
public:
    CommonSkillType skillType = CommonSkillType::default_skill;
    std::int32_t damage = 0;
    float range = 0.0f;
    float cooldown = 0.0f;
    float increasePercent = 0.0f;
    // Icon per grade, indexed by CommonSkillLevel (none, common, silver, gold).
    std::vector<Sprite> spriteIcons = std::vector<Sprite>(4);
    // Extra damage of silver (index 0) and gold (index 1).
    std::vector<std::int32_t> damageIncreaseByLevel = {0, 0};

    BaseCommonSkillData() = default;
    BaseCommonSkillData(const BaseCommonSkillData&) = default;
    BaseCommonSkillData& operator=(const BaseCommonSkillData&) = default;
    virtual ~BaseCommonSkillData() = default;

    // A member-wise copy of the same class.
    virtual std::shared_ptr<BaseCommonSkillData> Clone() const;
    // Takes the server's figures; `gs` must be of this record's class (else std::invalid_argument).
    virtual void ApplyGsData(const BaseCommonSkillData& gs);
    virtual TextTable GetDicSkillData() const;
    virtual std::vector<std::string> GetListSkillData(std::int32_t levelId) const;
    virtual bool HasStat(StatType type) const;
    // The stat as a number; GetStat<T> converts it.
    virtual double GetStatValue(StatType type) const;
    template <class T>
    T GetStat(StatType type) const {
        return StatText::Convert<T>(GetStatValue(type));
    }
    virtual std::shared_ptr<CharacterAttribute> GetCharacterAttribute(CharacterAttributeType type,
                                                                      const IHeroScreenIcons* icons) const;
    virtual CharacterAttributes GetCharacterAttributes(CharacterAttributeType type,
                                                       const IHeroScreenIcons* icons) const;

    // Damage at a grade (a CommonSkillLevel); a grade beyond the bonus array throws std::out_of_range.
    std::int16_t GetDamage(std::uint8_t levelId) const;
    std::int16_t GetMaxDamage() const;
    float GetRange(std::int32_t levelId) const;
    float GetMaxRange() const;
    float GetCooldown(std::int32_t levelId) const;
    float GetMaxCooldown() const;
    // Throws std::out_of_range for a grade without an icon slot.
    Sprite GetSpriteIcon(std::uint8_t levelId) const;
    // Raises `damage` in place to the hero level `level` (no change for level 1 or below).
    void UpdateStats(std::int32_t level);

protected:
    // A weapon's own figure after cooldown, range and damage, and the stat it shows as.
    struct ExtraFigure {
        SkillFigure figure;
        StatType stat;
    };
    // The figure that the tables and the hero screen list last (none by default).
    virtual std::optional<ExtraFigure> Extra() const { return std::nullopt; }
};

KESTREL_RECORD(BaseCommonSkillData, skillType, damage, range, cooldown, increasePercent, spriteIcons,
               damageIncreaseByLevel)

}  // namespace kestrel
