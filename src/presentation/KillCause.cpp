/*
 * Chooses a sprite key in steps: the weapon of the killer's last stance, else the hero's own
 * skill, else an empty key. The weapon's picture is looked up by hero type, stance and grade. Once
 * a graded weapon is found there is no way back to the own skill: missing records then give an
 * empty key.
 */
#include "presentation/KillCause.h"

#include "character/PlayerAnimation.h"
#include "character/PlayerManager.h"
#include "combat/IPrivateSkillBase.h"
#include "combat/ISkillBase.h"
#include "combat/PlayerSkill.h"
#include "data/AllCommonSkills.h"
#include "foundation/GameDataMgr.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <stdexcept>

namespace kestrel {

std::string KillCause::IconOf(PlayerManager& killer) {
    PlayerAnimation* animation = killer.AnimationMgr();
    auto* skills = killer.gameObject().GetComponent<PlayerSkill>();
    // A killer without an animation component counts as being in the default stance, which skips
    // the weapon lookup.
    const CommonSkillType stance = animation ? animation->lastSkillActived : CommonSkillType::default_skill;
    ISkillBase* weapon =
        skills && stance != CommonSkillType::default_skill ? skills->GetActiveSkill(stance) : nullptr;
    // A stance without the weapon in hand (never picked up) leaves the hero's own skill.
    if (!weapon || weapon->GetCommonSkillLevel() == CommonSkillLevel::none) {
        IPrivateSkillBase* own = skills ? skills->PrivateSkillHandler() : nullptr;
        return own ? own->GetSkillIcon().key : std::string();
    }
    auto* data = killer.world().FindObjectOfType<GameDataMgr>(true);
    if (!data || !data->commonSkills) return {};
    auto config = data->commonSkills->GetCommonSkillData(killer.GetHeroType());
    auto record = config ? config->GetRecord(stance) : nullptr;
    if (!record) return {};
    const CommonSkillLevel grade = weapon->GetCommonSkillLevel();
    try {
        // A grade the record has no picture for throws out_of_range, which becomes an empty key so
        // the caller need not catch it.
        return record->GetSpriteIcon(static_cast<std::uint8_t>(grade)).key;
    } catch (const std::out_of_range&) {
        return {};
    }
}

}  // namespace kestrel
