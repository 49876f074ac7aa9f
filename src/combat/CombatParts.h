#pragma once
// Puts the combat parts on a hero's battle object: the skill component and timed effects,
// the three weapons with their hand point, and the hero's own skill handler (Tom: dash,
// Jenny: spray, Guzo: smash, Jubas: long smash, Copo: CoCo, Chaipa: charge with its child
// affect, Poker: immortality, Chihiron: healing). Call it from the hero's template builder after the
// PlayerManager is on the object.
#include "foundation/HeroType.h"

#include <glm/vec3.hpp>

namespace kestrel {

class EffectTemplates;
class GameObject;

class CombatParts {
public:
    // Where projectiles start, relative to the character's root.
    static constexpr glm::vec3 kHandPoint{0.0f, 1.0f, 0.0f};

    // `effects` supplies the charge's affect shape (entry "affect_bull_item"); without it
    // Chaipa's charge has no hit area.
    static void AddTo(GameObject& hero, HeroType heroType, const EffectTemplates* effects);
};

}  // namespace kestrel
