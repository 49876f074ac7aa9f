#pragma once
// Shared part of the skills a hero casts on itself (Poker's immortality, Chihiron's healing),
// over the handler class Self (which names the two remote calls as Self::kActiveCall and
// Self::kStartCall) and its record type. They are not aimed and do not stop the hero.
//
// The owner plays the cast and tells the others to play it; at the animation's fire moment
// the effect starts on the owner and the owner tells the others to start it on their copies
// (what it does to health is the owner's to decide; the copies show it).
#include "combat/BasePrivateSkill.h"
#include "combat/CombatRpc.h"
#include "combat/PlayerAffects.h"
#include "platform/net/RpcRegistry.h"

namespace kestrel {

template <class Self, class Data>
class SelfSkillHandler : public BasePrivateSkill<Data> {
public:
    static void RegisterRpcs(RpcRegistry& rpcs) {
        void (Self::*active)() = &Self::ActiveSelfRPC;
        void (Self::*start)() = &Self::StartEffectRPC;
        rpcs.Register(Self::kActiveCall, active);
        rpcs.Register(Self::kStartCall, start);
    }

    SelfSkillHandler() {
        this->isUseDirectInput = false;
        this->hasSound = true;
    }

    void Awake() override { CombatRpc::Attach(static_cast<Self*>(this)); }

    void ActiveSkill(glm::vec2) override {
        if (!this->playerMgr || !this->IsMineView()) return;
        this->PlaySound();
        this->View()->RPC(Self::kActiveCall, ReceiverGroup::Others);
        Ref<SelfSkillHandler> self(this);
        this->Animate([self] {
            if (!self) return;
            self->StartEffect();
            if (NetworkView* view = self->View()) view->RPC(Self::kStartCall, ReceiverGroup::Others);
        });
    }

    // Another client cast: play it here.
    void ActiveSelfRPC() {
        if (!this->playerMgr) return;
        this->PlaySound();
        this->Animate(nullptr);
    }
    // Another client's effect began: start it on this copy.
    void StartEffectRPC() { StartEffect(); }

    void GetPrivateSkillStats(UIRangeType& rangeType, float& range, float& radius,
                              float& spreadAngle) const override {
        rangeType = this->skillData ? this->skillData->rangeType : UIRangeType::none;
        range = radius = spreadAngle = 0;
    }

protected:
    // The effect on the hero's timed effects, on every client.
    virtual void StartEffect() = 0;
    PlayerAffects* Affects() const {
        PlayerManager* owner = this->playerMgr.get();
        return owner ? owner->template GetPlayerComponent<PlayerAffects>() : nullptr;
    }
};

}  // namespace kestrel
