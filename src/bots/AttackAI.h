#pragma once
// Remembers the weapons the bot holds, picks targets and fires: at the chased character
// while it stays in range, else at whoever stands in the bot's box. Weapons are tried in
// the order bomb, long gun, shotgun; shots are limited by the rate test.
#include "bots/AttackAIData.h"
#include "bots/BaseAIGeneric.h"
#include "foundation/CommonSkillLevel.h"
#include "foundation/CommonSkillType.h"
#include "platform/base/Event.h"
#include "platform/core/Ref.h"

#include <glm/vec2.hpp>

#include <map>
#include <vector>

namespace kestrel {

class AttackAI : public BaseAIGeneric<AttackAIData> {
public:
    static constexpr float TARGET_ATTACK_RANGE = 20;
    static constexpr float NONTARGET_ATTACK_RANGE = 20;
    static constexpr float COMMON_SKILL_RATE = 1;
    static constexpr CommonSkillType kWeaponOrder[3] = {CommonSkillType::bomb, CommonSkillType::longGun,
                                                        CommonSkillType::shortgun};

    float targetAttackRange = TARGET_ATTACK_RANGE;
    float nontargetAttackRange = NONTARGET_ATTACK_RANGE;
    std::map<CommonSkillType, CommonSkillLevel> dictionaryCommonSkillLevels;
    std::map<CommonSkillType, float> dictionaryCommonSkillCountdowns;
    float bombSkillCountdown = 0, longGunSkillCountdown = 0, shortgunSkillCountdown = 0;
    bool hasBomb = false, hasLonggun = false, hasShortgun = false;
    float useSkillTimes = 0;
    AttackAIData targetBotData;
    AttackAIData targetPlayerData;
    bool IsFindPlayer = false;
    bool IsChasePlayer = false;
    Ref<PlayerManager> chasePlayer;

    AttackAI() { type = AIType::Attack; }
    std::string GetName() const override { return "AttackAI"; }

    void OnInitiate(PlayerManager& manager, PlayerBot& bot) override;
    void OnExit() override;
    void OnUpdate(float deltaTime) override;
    void OnCommand(const PlayerBotCommand& command) override;

    void OnSkillActived(CommonSkillType type, CommonSkillLevel level);
    bool CanAttack() const { return hasBomb || hasLonggun || hasShortgun; }
    bool HasSkill(CommonSkillType type) const;
    bool HasSkillInRange(CommonSkillType type, float range) const;
    // The first ready weapon in order for that distance, or default_skill for none.
    CommonSkillType ReadyWeapon(float range) const;

    std::vector<PlayerManager*> BoxList() const;
    std::vector<PlayerManager*> SphereList(float radius) const;
    PlayerManager* Choose(const std::vector<PlayerManager*>& list) const;
    PlayerManager* TryGetPlayer() const { return Choose(BoxList()); }
    PlayerManager* TryGetPlayerInRange(float radius) const { return Choose(SphereList(radius)); }

    // The data used against a target: against bots or against players.
    const AttackAIData& DataAgainst(const PlayerManager& target) const;
    const AttackAIData& OwnData() const { return Data(); }
    float AttackRangeAgainst(const PlayerManager& target) const;
    bool RateTest(const AttackAIData& data);
    glm::vec2 AimDirection(glm::vec2 direction, const AttackAIData& data);
    void UseSkill(CommonSkillType type, glm::vec2 direction);

    void AttackStep();
    void UpdateCountdowns(float deltaTime);

private:
    void Mirror();
    void StopChase();
    EventId skillEvent_ = 0;
};

}  // namespace kestrel
