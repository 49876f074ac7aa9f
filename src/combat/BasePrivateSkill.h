#pragma once
// Shared part of the private skill handlers, over the skill's record type T. The record is
// the shared one whose skill number equals the hero's number.
#include "character/PlayerAnimation.h"
#include "character/PlayerManager.h"
#include "combat/IPrivateSkillBase.h"
#include "combat/SkillComponent.h"
#include "data/PrivateSkillsConfig.h"
#include "foundation/GameDataMgr.h"
#include "platform/base/Log.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/realtime/NetworkView.h"

#include <glm/geometric.hpp>

#include <functional>
#include <memory>

namespace kestrel {

template <class T>
class BasePrivateSkill : public SkillComponent, public IPrivateSkillBase {
public:
    bool skillIsActive = true;
    bool isUseDirectInput = true;
    std::shared_ptr<T> skillData;
    bool hasSound = false;  // whether the skill has a sound at all

    void SetActive(CommonSkillLevel) override { skillIsActive = true; }
    float GetCooldown() const override { return skillData ? skillData->cooldown : 0.0f; }
    bool IsUseDirectInput() const override { return isUseDirectInput; }
    Sprite GetSkillIcon() const override { return skillData ? skillData->spriteIcon : Sprite{}; }

    // Stops walking and plays the skill's sound.
    void ActiveSkill(glm::vec2) override {
        if (PlayerManager* owner = playerMgr.get()) owner->SetTimeScaleMoverment(0);
        PlaySound();
    }
    void CancleSkill() override { ResumeWalking(); }
    virtual void FinishSkill() { ResumeWalking(); }

    void OnInitiate(PlayerManager& owner) override {
        playerMgr = Ref<PlayerManager>(&owner);
        GameDataMgr* data = GameDataMgr::Of(owner.world());
        if (data && data->privateSkill) {
            skillData =
                data->privateSkill->template GetSkillData<T>(static_cast<PrivateSkillType>(owner.heroType));
        }
        if (hasSound) CreateSound();
    }

    void GetPrivateSkillStats(UIRangeType&, float&, float&, float&) const override {
        Log::Error("Oop,you do not override GetPrivateSkillStats method !!!");
    }

protected:
    void PlaySound() { sound.Play(*this); }
    void ResumeWalking() {
        if (PlayerManager* owner = playerMgr.get()) owner->SetTimeScaleMoverment(1);
    }
    std::int16_t OwnId() const {
        const PlayerManager* owner = playerMgr.get();
        return owner ? static_cast<std::int16_t>(owner->PlayerId) : 0;
    }
    // Faces `direction` when it is not zero; returns the direction used (else the facing).
    glm::vec2 FaceOrFacing(glm::vec2 direction) {
        PlayerManager& owner = *playerMgr;
        if (direction != glm::vec2(0.0f)) {
            owner.FollowDirection(direction);
            return direction;
        }
        return owner.GetForward2D();
    }
    // The private-skill animation, with `fire` at its fire moment (none on remote copies).
    void Animate(std::function<void()> fire) {
        PlayerManager* owner = playerMgr.get();
        PlayerAnimation* a = owner ? owner->AnimationMgr() : nullptr;
        if (a) {
            a->OnUseSkill(CommonSkillType::default_skill, std::move(fire));
        } else if (fire) {
            fire();
        }
    }
    static glm::vec3 Position(const Ref<GameObject>& point, const Component& fallback) {
        if (const GameObject* p = point.get()) return p->transform().position();
        return fallback.transform().position();
    }
};

}  // namespace kestrel
