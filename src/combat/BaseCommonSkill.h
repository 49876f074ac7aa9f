#pragma once
// Shared part of the three weapon handlers, over the weapon's record type T (BombSkillData,
// LongGunSkillData, ShortGunSkillData). A weapon is unusable until picked up; then it stays
// at the grade held until a strictly better one replaces it. The cooldown is the caller's.
#include "character/IPlayerAutoTarget.h"
#include "character/PlayerAnimation.h"
#include "character/PlayerManager.h"
#include "combat/CombatLinks.h"
#include "combat/ISkillBase.h"
#include "combat/SkillComponent.h"
#include "data/AllCommonSkills.h"
#include "foundation/EnumNames.h"
#include "foundation/GameDataMgr.h"
#include "platform/base/Log.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/realtime/NetworkView.h"
#include "platform/visual/Renderer.h"

#include <glm/geometric.hpp>

#include <cstdint>
#include <memory>

namespace kestrel {

template <class T>
class BaseCommonSkill : public SkillComponent, public ISkillBase {
public:
    std::int16_t playerId = 0;
    bool skillIsActive = false;
    std::shared_ptr<T> skillData;  // the owner's record raised to its hero level
    CommonSkillType skillType = CommonSkillType::default_skill;
    CommonSkillLevel skillLevel = CommonSkillLevel::none;
    Ref<GameObject> transPositionSpawn;  // where projectiles start (the handler when unset)
    Ref<Renderer> weaponRender;          // the weapon model, coloured by grade
    glm::vec2 direct2D{0.0f};

    void OnInitiate(PlayerManager& owner) override {
        playerMgr = Ref<PlayerManager>(&owner);
        playerId = static_cast<std::int16_t>(owner.PlayerId);
        skillIsActive = false;
        Log::Info("Weapon {0} of hero {1}", ToString(skillType), ToString(owner.heroType));
        skillData = nullptr;
        GameDataMgr* data = GameDataMgr::Of(owner.world());
        if (data && data->commonSkills) {
            if (auto config = data->commonSkills->GetCommonSkillData(owner.heroType)) {
                skillData = config->template GetSkillData<T>(skillType, owner.info.heroLevel);
            }
        }
        CreateSound();
    }

    bool CompareLevel(CommonSkillLevel other) const override { return skillLevel < other; }
    void GetPrivateSkillStats(UIRangeType&, float&, float&, float&) const override {}
    // Weapons are kept while the corpse lies.
    virtual void OnPlayerDead() {}
    virtual void CreateItemAffect(std::int16_t, glm::vec3, glm::vec2) {}
    void CancleSkill() override {}

    void SetActive(CommonSkillLevel level) override {
        skillIsActive = true;
        skillLevel = level;
        auto& material = CombatLinks::Of(world()).getWeaponMaterial;
        if (Renderer* r = weaponRender.get(); r && material) {
            if (auto color = material(skillType, level)) r->SetColor(*color);
        }
    }

    bool CanUseSkill() const override {
        const PlayerManager* owner = playerMgr.get();
        return skillIsActive && owner && !owner->IsDead;
    }
    // Damage at the grade held; 0 without a record.
    std::int16_t GetDamageDeal() const {
        if (!skillData) return 0;
        try {
            return skillData->GetDamage(static_cast<std::uint8_t>(skillLevel));
        } catch (const std::exception& e) {
            Log::Error("[ex] {0}", e.what());
            return 0;
        }
    }
    float GetSkillCountdown() const override { return skillData ? skillData->cooldown : 0.0f; }
    float GetSkillRange() const override { return skillData ? skillData->range : 0.0f; }
    CommonSkillType GetCommonSkillType() const override { return skillType; }
    CommonSkillLevel GetCommonSkillLevel() const override { return skillLevel; }
    void SetCommonSkillType(CommonSkillType type) { skillType = type; }
    void SetCommonSkillLevel(CommonSkillLevel level) { skillLevel = level; }

    void PlaySkillAnimation() {
        Log::Info("PlaySkillAnimation");
        if (PlayerManager* owner = playerMgr.get()) {
            if (PlayerAnimation* a = owner->AnimationMgr()) a->PlayAnimSkillFromRPC(skillType);
        }
    }
    void PlaySoundFx() { sound.Play(*this); }

protected:
    glm::vec3 SpawnPoint() const {
        if (const GameObject* p = transPositionSpawn.get()) return p->transform().position();
        return transform().position();
    }
    // Normalised aim; zero aims at the auto-target, else along the facing. Faces it and
    // plays the firing sound.
    glm::vec2 ResolveAim(glm::vec2 direction) {
        PlayerManager& owner = *playerMgr;
        glm::vec2 aim = glm::length(direction) > 0 ? glm::normalize(direction) : glm::vec2(0.0f);
        if (aim == glm::vec2(0.0f)) {
            aim = owner.GetForward2D();
            if (auto* target = owner.gameObject().template GetComponentInChildren<IPlayerAutoTarget>(true)) {
                if (auto position = target->TargetPosition()) {
                    glm::vec3 to = *position - owner.GetPosition();
                    glm::vec2 flat(to.x, to.z);
                    if (glm::length(flat) > 0) aim = glm::normalize(flat);
                }
            }
        }
        owner.FollowDirection(aim);
        PlaySoundFx();
        return aim;
    }
    // Faces `direction` and starts the attack animation, with `fire` at its fire moment.
    void Animate(glm::vec2 direction, std::function<void()> fire) {
        PlayerManager* owner = playerMgr.get();
        if (!owner) return;
        if (direction != glm::vec2(0.0f)) owner->FollowDirection(direction);
        owner->SetLockRotation(true);
        if (PlayerAnimation* a = owner->AnimationMgr()) {
            a->OnUseSkill(skillType, std::move(fire));
        } else if (fire) {
            fire();
        }
    }
};

}  // namespace kestrel
