/*
 * Assembles a hero's combat side in order: the hand point, the skill component with its three
 * weapons, the timed effects, then one handler chosen by hero type. Components go on the hero
 * itself, while the hand point and the charge's affect are child objects. The player manager is
 * looked up at the start but handed over at the end.
 */
#include "combat/CombatParts.h"

#include "character/PlayerManager.h"
#include "combat/BoomSkillHandler.h"
#include "combat/BullItemAffect.h"
#include "combat/BullSkillHandle.h"
#include "combat/CocoSkillHandle.h"
#include "combat/DashSkillHandle.h"
#include "combat/EffectTemplates.h"
#include "combat/HealSkillHandler.h"
#include "combat/ImmortalSkillHandler.h"
#include "combat/LongGunSkillHandler.h"
#include "combat/PlayerAffects.h"
#include "combat/PlayerSkill.h"
#include "combat/ShortGunSkillHandler.h"
#include "combat/SmashLongSkillHandle.h"
#include "combat/SmashSkillHandler.h"
#include "combat/SpraySkillHandle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace kestrel {

namespace {

// Puts the weapon on the hero, where the network view that carries its calls sits; the hand only
// marks where its projectiles start.
template <class W>
W& AddWeapon(GameObject& hero, GameObject& hand) {
    W& weapon = hero.AddComponent<W>();
    weapon.transPositionSpawn = hand.ref();
    return weapon;
}

}  // namespace

void CombatParts::AddTo(GameObject& hero, HeroType heroType, const EffectTemplates* effects) {
    PlayerManager* manager = hero.GetComponent<PlayerManager>();
    GameObject& hand = hero.world().CreateObject("WeaponPoint");
    hand.transform().SetParent(&hero.transform(), false);
    // Set after parenting, so the offset counts from the hero's root and the point follows the
    // hero.
    hand.transform().SetLocalPosition(kHandPoint);

    auto& skill = hero.AddComponent<PlayerSkill>();
    skill.skillBoomHandler = Ref<BoomSkillHandler>(&AddWeapon<BoomSkillHandler>(hero, hand));
    skill.longGunHandler = Ref<LongGunSkillHandler>(&AddWeapon<LongGunSkillHandler>(hero, hand));
    skill.shortGunHandler = Ref<ShortGunSkillHandler>(&AddWeapon<ShortGunSkillHandler>(hero, hand));
    auto& affects = hero.AddComponent<PlayerAffects>();

    switch (heroType) {
        case HeroType::Tom:
            hero.AddComponent<DashSkillHandle>();
            break;
        case HeroType::Jenny:
            hero.AddComponent<SpraySkillHandle>();
            break;
        case HeroType::Guzo:
            hero.AddComponent<SmashSkillHandler>();
            break;
        case HeroType::Jubas:
            hero.AddComponent<SmashLongSkillHandle>();
            break;
        case HeroType::Poker:
            hero.AddComponent<ImmortalSkillHandler>();
            break;
        case HeroType::Chihiron:
            hero.AddComponent<HealSkillHandler>();
            break;
        case HeroType::Copo:
            hero.AddComponent<CocoSkillHandle>();
            break;
        case HeroType::Chaipa: {
            // The affect child has to be built before BullSkillHandle is added, because that
            // handler's Awake looks for it among the children.
            const EffectTemplateConfig* config =
                effects ? effects->Find(TemplateType::affect_bull_item) : nullptr;
            if (config) {
                GameObject& child = hero.world().CreateObject("BullItemAffect");
                child.transform().SetParent(&hero.transform(), false);
                EffectTemplates::Build(child, *config);
            }
            hero.AddComponent<BullSkillHandle>();
            break;
        }
        // Other hero types get the three weapons but no skill of their own.
        default:
            break;
    }
    // Comes last, so the weapon references and the hero's handler are in place when the manager is
    // passed on.
    if (manager) {
        skill.SetPlayerMgr(manager);
        affects.SetPlayerMgr(manager);
    }
}

}  // namespace kestrel
