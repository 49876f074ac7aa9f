#pragma once
// Shared part of the skills cast once along an aim (CoCo, spray, long smash), over the handler
// class Self (which names the two remote calls as Self::kActiveCall and Self::kCreateCall) and
// its record type.
//
// The owner faces the aim and tells the others to play the cast; at the animation's fire
// moment it makes the effect and sends where it starts, and every other client makes the same
// effect from that call.
#include "battle/NetSkillData.h"
#include "combat/BasePrivateSkill.h"
#include "combat/CombatRpc.h"
#include "platform/net/RpcRegistry.h"

#include <cstdint>

namespace kestrel {

template <class Self, class Data>
class CastSkillHandler : public BasePrivateSkill<Data> {
public:
    static void RegisterRpcs(RpcRegistry& rpcs) {
        void (Self::*active)(glm::vec2) = &Self::ActiveCastRPC;
        void (Self::*create)(NetSkillData) = &Self::CreateAffectRPC;
        rpcs.Register(Self::kActiveCall, active);
        rpcs.Register(Self::kCreateCall, create);
    }

    Ref<GameObject> castPoint;  // where the effect starts (the handler when unset)

    void Awake() override { CombatRpc::Attach(static_cast<Self*>(this)); }

    void ActiveSkill(glm::vec2 direction) override {
        if (!this->playerMgr || !this->IsMineView()) return;
        BeginCast(direction);
        glm::vec3 position = CastOrigin();
        glm::vec2 aim = this->FaceOrFacing(direction);
        this->View()->RPC(Self::kActiveCall, ReceiverGroup::Others, aim);
        Ref<CastSkillHandler> self(this);
        this->Animate([self, position, aim] {
            if (!self) return;
            std::int16_t id = self->OwnId();
            self->CreateAffect(id, position, aim);
            if (NetworkView* view = self->View()) {
                view->RPC(Self::kCreateCall, ReceiverGroup::Others,
                          NetSkillData{id, position.x, position.y, position.z, aim.x, aim.y});
            }
        });
    }

    // Another client cast: face its aim and play the cast.
    void ActiveCastRPC(glm::vec2 direction) {
        if (!this->playerMgr) return;
        this->FaceOrFacing(direction);
        this->Animate(nullptr);
    }
    // Another client's effect: make it here.
    void CreateAffectRPC(NetSkillData data) {
        CreateAffect(data.playerId, data.GetPosition(), data.GetDirection2D());
        OnRemoteAffect();
    }

    virtual void CreateAffect(std::int16_t casterId, glm::vec3 position, glm::vec2 direction) = 0;

protected:
    // The owner's side, before the aim is taken.
    virtual void BeginCast(glm::vec2) {}
    virtual glm::vec3 CastOrigin() const { return this->Position(castPoint, *this); }
    // After another client's effect was made here.
    virtual void OnRemoteAffect() {}
};

}  // namespace kestrel
