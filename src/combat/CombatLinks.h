#pragma once
// What the weapons and skills of one world ask of the parts of the game beside them: the
// sound clips (the audio manager), the device vibration and the weapon looks per grade
// (the item configuration). One per world (CombatLinks::Of(world)); with nothing attached
// the weapons play no sound, never vibrate and keep their model's colour.
#include "foundation/AudioType.h"
#include "foundation/CommonSkillLevel.h"
#include "foundation/CommonSkillType.h"
#include "platform/base/Color.h"
#include "platform/base/Event.h"

#include <functional>
#include <memory>
#include <optional>

namespace kestrel {

class AudioClip;
class World;

class CombatLinks {
public:
    static CombatLinks& Of(World& world);

    // The clip of a sound, or null.
    std::function<std::shared_ptr<const AudioClip>(AudioType)> getClip;
    // The device should vibrate (a shot of the local player, a strike nearby).
    Event<> OnVibrate;
    // The weapon model's colour for a weapon and grade, or nothing to keep it.
    std::function<std::optional<Color>(CommonSkillType, CommonSkillLevel)> getWeaponMaterial;
};

}  // namespace kestrel
