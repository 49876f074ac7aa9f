#pragma once
// The character's skill component: holds the three weapons and the private skill handler
// (all on the character's root object) and routes activations to them.
#include "character/BasePlayerComponent.h"
#include "character/IPlayerSkill.h"
#include "combat/IPrivateSkillBase.h"
#include "combat/ISkillBase.h"

#include <map>
#include <vector>

namespace kestrel {

class BoomSkillHandler;
class LongGunSkillHandler;
class ShortGunSkillHandler;

class PlayerSkill : public BasePlayerComponent, public IPlayerSkill {
public:
    Ref<BoomSkillHandler> skillBoomHandler;
    Ref<LongGunSkillHandler> longGunHandler;
    Ref<ShortGunSkillHandler> shortGunHandler;

    void OnInitiate(PlayerManager& manager) override;
    // The private skill handler on this object, or null (heroes without a battle skill).
    IPrivateSkillBase* PrivateSkillHandler() const;

    void OnActivePrivateSkill(glm::vec2 direction) override;
    void OnActiveCommonSkill(CommonSkillType type, glm::vec2 direction) override;
    void SetActiveSkill(CommonSkillType type, CommonSkillLevel level) override;
    bool CheckSkillTake(CommonSkillType type, CommonSkillLevel level) const override;
    void DestroyBullet(std::int16_t bulletId) override { DestroyBulletFromRPC(bulletId); }
    bool IsUseDirectInput() const override;
    float GetCooldown() const override;

    ISkillBase* GetActiveSkill(CommonSkillType type) const;
    std::vector<ISkillBase*> GetAvailableCommonSkills() const;
    // The weapon's cooldown and range (the level is not used); 0 for other types.
    float GetCommonSkillCooldown(CommonSkillType type, CommonSkillLevel level) const;
    float GetCommonSkillRange(CommonSkillType type, CommonSkillLevel level) const;
    // What a dying character drops of a weapon: the grade held, at least common.
    void DropCommonSkill(CommonSkillType type, CommonSkillLevel& level) const;
    // Ids of 1000 and above are shotgun pellets, the others long-gun bullets.
    void DestroyBulletFromRPC(std::int16_t bulletId);

    void Awake() override;

private:
    void FindHandlers();
    std::map<CommonSkillType, Ref<Component>> dicCommonSkills_;
};

}  // namespace kestrel
