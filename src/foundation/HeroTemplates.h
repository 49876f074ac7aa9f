#pragma once
// The template of a hero is found by arithmetic on its HeroType; content and pools rely on it.
#include "foundation/HeroType.h"
#include "foundation/TemplateType.h"

namespace kestrel {

inline constexpr std::int32_t kHeroBattleTemplateBase = 1000;
inline constexpr std::int32_t kHeroModelTemplateBase = 2000;

// The battle character's template: 1000 + hero (None gives 1000, which no table holds).
constexpr TemplateType HeroBattleTemplate(HeroType hero) {
    return static_cast<TemplateType>(kHeroBattleTemplateBase + static_cast<std::int32_t>(hero));
}

// The lobby and result-screen model: 2000 + hero.
constexpr TemplateType HeroModelTemplate(HeroType hero) {
    return static_cast<TemplateType>(kHeroModelTemplateBase + static_cast<std::int32_t>(hero));
}

}  // namespace kestrel
