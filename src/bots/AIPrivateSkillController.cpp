/*
 * Decides when a bot uses its character's private skill and in which direction. OnInit must run
 * first: it stores the behaviours and asks the subclass's Record for the skill's figures.
 * CanActive compares the clock with curTimes, and OnActive restarts that wait, looks for a target
 * through AttackAI and passes its position to FireTowards.
 */
#include "bots/AIPrivateSkillController.h"

#include "bots/AttackAI.h"
#include "bots/BotTunings.h"
#include "bots/PlayerBot.h"
#include "character/PlayerManager.h"
#include "combat/PlayerSkill.h"
#include "data/PrivateSkillsConfig.h"
#include "foundation/GameDataMgr.h"
#include "foundation/Util.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <glm/geometric.hpp>

namespace kestrel {

namespace {
// The range member sits in each record class, not in the base.
template <class T>
float RangeOf(const BasePrivateSkillData* d) {
    // A record of another type, or null, gives -1, which lets Range tell "not this type" from a
    // real range of 0.
    auto* r = dynamic_cast<const T*>(d);
    return r ? r->range : -1.0f;
}
}  // namespace

void AIPrivateSkillController::OnInit(PlayerManager& manager, MovementAI* movement, AttackAI* attack) {
    playerMgr = Ref<PlayerManager>(&manager);
    movementAI = movement;
    attackAI = attack;
    if (auto* skill = manager.gameObject().GetComponent<PlayerSkill>())
        privateSkill = skill->PrivateSkillHandler();
    if (GameDataMgr* mgr = BotTunings::DataMgr(manager.world()); mgr && mgr->privateSkill) {
        privateSkillData = Record(*mgr->privateSkill);
    }
    // A random starting point keeps bots created together from becoming ready at the same moment.
    curTimes = static_cast<float>(Util::RandInt(Util::rng(manager.world()), 0, 10));
}

float AIPrivateSkillController::Cooldown() const {
    return privateSkillData ? privateSkillData->cooldown : 0.0f;
}

float AIPrivateSkillController::Range() const {
    const BasePrivateSkillData* d = privateSkillData;
    // The smash record measures its reach as a radius, so it is handled apart from the records
    // with a range.
    if (auto* smash = dynamic_cast<const SmashSkillData*>(d)) return smash->radius;
    for (float r : {RangeOf<SpraySkillData>(d), RangeOf<SmashLongSkillData>(d), RangeOf<CoCoSkillData>(d),
                    RangeOf<BullSkillData>(d), RangeOf<DashSkillData>(d)}) {
        if (r >= 0) return r;
    }
    return 0.0f;
}

bool AIPrivateSkillController::CanActive() {
    PlayerManager* manager = playerMgr.get();
    if (!manager) return false;
    const float k = static_cast<float>(Util::RandInt(Util::rng(manager->world()), 0, 10));
    // With cooldown 8, curTimes 20 and k drawn as 3, the check first passes at time 31.
    return Cooldown() <= manager->world().time().time - (curTimes + k);
}

void AIPrivateSkillController::OnActive() {
    PlayerManager* manager = playerMgr.get();
    if (!manager || !attackAI) return;
    curTimes = manager->world().time().time;
    PlayerManager* target = attackAI->TryGetPlayerInRange(Range());
    if (target) FireTowards(*manager, target->GetPosition());
}

void AIPrivateSkillController::FireTowards(PlayerManager& manager, glm::vec3 towards) {
    glm::vec3 d = towards - manager.GetPosition();
    glm::vec2 flat(d.x, d.z);
    // A target straight above or at the same spot leaves a zero vector, which can't be normalized
    // and is passed on as it is.
    if (glm::length(flat) > 0) flat = glm::normalize(flat);
    manager.UseSkill(CommonSkillType::default_skill, CommonSkillLevel::common, flat);
    if (auto* bot = manager.gameObject().GetComponent<PlayerBot>())
        bot->OnFired.Invoke(CommonSkillType::default_skill);
}

}  // namespace kestrel
