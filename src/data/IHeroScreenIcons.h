#pragma once
// What the hero screen's configuration tells the hero data about stats: icons by
// stat, weapon and private skill, and display names. The lobby's screen asset
// implements it; hero data code only reads through it, so it stays free of the UI.
#include "foundation/CommonSkillType.h"
#include "foundation/PrivateSkillType.h"
#include "foundation/Sprite.h"
#include "foundation/StatType.h"

#include <string>

namespace kestrel {

class IHeroScreenIcons {
public:
    virtual ~IHeroScreenIcons() = default;

    // An empty sprite when none is configured.
    virtual Sprite GetStatIcon(StatType type) const = 0;
    virtual Sprite GetCommonSkillIcon(CommonSkillType type) const = 0;
    virtual Sprite GetPrivateSkillIcon(PrivateSkillType type) const = 0;

    // The enumeration member's name.
    virtual std::string GetCommonSkillName(CommonSkillType type) const { return ToString(type); }
    virtual std::string GetStatName(StatType type) const { return ToString(type); }
};

}  // namespace kestrel
