#pragma once
// The figures of a hero's own skill. Records are shared, never copied: the hero model and
// the battle's skill handler read the same object the configuration holds.
#include "data/CharacterAttribute.h"
#include "data/IHeroScreenIcons.h"
#include "data/SkillFigure.h"
#include "data/StatText.h"
#include "data/TextTable.h"
#include "foundation/PrivateSkillType.h"
#include "foundation/Sprite.h"
#include "foundation/StatType.h"
#include "foundation/UIRangeType.h"
#include "platform/base/Json.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrel {

class BasePrivateSkillData {
public:
    PrivateSkillType skillType = PrivateSkillType::None;
    std::string skillName;
    std::string skillDescription;
    Sprite spriteIcon;
    float cooldown = 0.0f;
    UIRangeType rangeType = UIRangeType::direct;

    virtual ~BasePrivateSkillData() = default;

    // One number of the record under the stat it stands for.
    struct StatValue {
        template <class V>
        StatValue(StatType t, V v) : type(t), value(static_cast<double>(v)) {}
        StatType type;
        double value;
    };

    // "Cooldown", then the class's own figures, as text in default number form.
    virtual TextTable GetDicSkillData() const;
    // Whether Stats() lists the stat.
    bool HasStat(StatType type) const;
    // The stat as a number (0 when the record has no such stat); GetStat<T> converts it.
    double GetStatValue(StatType type) const;
    template <class T>
    T GetStat(StatType type) const {
        return StatText::Convert<T>(GetStatValue(type));
    }
    // Takes the server's figures (cooldown and the class's own); name, description, icon,
    // skill type and range type stay. `gs` must be of this record's class (else std::invalid_argument).
    virtual void ApplyData(const BasePrivateSkillData& gs);
    // Private skills give no single attribute.
    virtual std::shared_ptr<CharacterAttribute> GetCharacterAttribute(CharacterAttributeType type,
                                                                      const IHeroScreenIcons* icons) const;
    // A float Cooldown attribute, then one float attribute per AttributeStats() entry, then
    // the class's further ones (AddAttributes).
    virtual CharacterAttributes GetCharacterAttributes(CharacterAttributeType type,
                                                       const IHeroScreenIcons* icons) const;

    // The class's own figures of the stat table, in order (after "Cooldown").
    virtual std::vector<SkillFigure> GetSkillFigures() const { return {}; }

protected:
    // The stats the hero model asks the record for (the class's own; none by default).
    virtual std::vector<StatValue> Stats() const { return {}; }
    // The hero screen's attributes after the cooldown, in order, each shown as its stat.
    virtual std::vector<StatValue> AttributeStats() const { return {}; }
    virtual void AddAttributes(CharacterAttributeType, const IHeroScreenIcons*, CharacterAttributes&) const {}
    void CheckSameClass(const BasePrivateSkillData& gs) const;
};

}  // namespace kestrel
