#pragma once
// Shared part of the two guns, over the handler class Self (which names the gun's two remote
// calls as Self::kActiveCall and Self::kCreateCall), its record type and its bullet type.
//
// The owner aims and tells the others to play the attack; at the animation's fire moment it
// sends where the shot starts and makes the shot itself. Every client flies the bullets from
// that creation call; the handler keeps its live bullets by id, so the owner of a victim can
// have one removed everywhere.
#include "battle/NetSkillData.h"
#include "combat/BaseCommonSkill.h"
#include "combat/CombatRpc.h"
#include "platform/net/RpcRegistry.h"

#include <cstdint>
#include <map>

namespace kestrel {

template <class Self, class Data, class Bullet>
class GunSkillHandler : public BaseCommonSkill<Data> {
public:
    static void RegisterRpcs(RpcRegistry& rpcs) {
        void (Self::*active)(glm::vec2) = &Self::ActiveGunRPC;
        void (Self::*create)(NetSkillData) = &Self::CreateBulletRPC;
        rpcs.Register(Self::kActiveCall, active);
        rpcs.Register(Self::kCreateCall, create);
    }

    float offer = 0.2f;  // start ahead of the muzzle along the aim
    float offerY = 0;
    std::map<std::int16_t, Ref<Bullet>> dicBullets;  // live bullets by id

    void Awake() override { CombatRpc::Attach(static_cast<Self*>(this)); }

    void ActiveSkill(glm::vec2 direction) override {
        if (!this->CanUseSkill() || !this->IsMineView()) return;
        glm::vec2 aim = this->ResolveAim(direction);
        this->direct2D = aim;
        this->View()->RPC(Self::kActiveCall, ReceiverGroup::Others, aim);
        Ref<GunSkillHandler> self(this);
        this->Animate(aim, [self, aim] {
            if (self) self->Fire(aim);
        });
    }

    // Another client fired: play its attack.
    void ActiveGunRPC(glm::vec2 direction) { this->Animate(direction, nullptr); }
    // Another client's shot: make its bullets here.
    void CreateBulletRPC(NetSkillData data) {
        this->CreateItemAffect(data.playerId, data.GetPosition(), data.GetDirection2D());
    }

    // A bullet of this gun hit someone on the victim owner's client.
    void DespawnBulletRPC(std::int16_t bulletId) {
        auto it = dicBullets.find(bulletId);
        if (it == dicBullets.end() || !it->second) {
            Log::Error("oop,DespawnBulletRPC- missing bullet :{0} in dic bullets", bulletId);
            return;
        }
        it->second->DoDestroy();
    }

protected:
    // The owner's side of a shot, after the send and before the bullets are made.
    virtual void OnShot() {}

    // Forgets the bullets that are gone, so their ids can be used again.
    void PruneBullets() {
        std::erase_if(dicBullets, [](const auto& entry) { return !entry.second || !entry.second->IsLive(); });
    }
    // Keeps `bullet` under its id until it despawns.
    void Track(Bullet& bullet) {
        Ref<GunSkillHandler> self(this);
        bullet.OnBulletDespawn = [self](std::int16_t despawned) {
            if (self) self->OnBulletDespawn(despawned);
        };
        dicBullets[bullet.bulletId] = Ref<Bullet>(&bullet);
    }

private:
    void Fire(glm::vec2 aim) {
        glm::vec3 start = this->SpawnPoint() + glm::vec3(aim.x * offer, offerY, aim.y * offer);
        if (NetworkView* view = this->View()) {
            view->RPC(Self::kCreateCall, ReceiverGroup::Others,
                      NetSkillData{this->playerId, start.x, start.y, start.z, aim.x, aim.y});
        }
        OnShot();
        this->CreateItemAffect(this->playerId, start, aim);
    }
    void OnBulletDespawn(std::int16_t id) {
        if (dicBullets.erase(id) == 0)
            Log::Error("oop,OnBulletDespawn()- missing bullet :{0} in dic bullets", id);
    }
};

}  // namespace kestrel
