#include "combat/LongGunSkillHandler.h"

#include "combat/CombatRpc.h"
#include "foundation/ObjectPools.h"
#include "platform/net/RpcRegistry.h"

namespace kestrel {

void LongGunSkillHandler::RegisterRpcs(RpcRegistry& rpcs) {
    rpcs.Register("ActiveLongGunRPC", &LongGunSkillHandler::ActiveLongGunRPC);
    rpcs.Register("LGCreateBulletRPC", &LongGunSkillHandler::LGCreateBulletRPC);
}

LongGunSkillHandler::LongGunSkillHandler() {
    skillType = CommonSkillType::longGun;
    audioType = AudioType::long_gun;
}

void LongGunSkillHandler::Awake() { CombatRpc::Attach(this); }

void LongGunSkillHandler::ActiveSkill(glm::vec2 direction) {
    if (!CanUseSkill() || !IsMineView()) return;
    glm::vec2 aim = ResolveAim(direction);
    direct2D = aim;
    View()->RPC("ActiveLongGunRPC", ReceiverGroup::Others, aim);
    Ref<LongGunSkillHandler> self(this);
    Animate(aim, [self, aim] {
        if (self) self->Fire(aim);
    });
}

void LongGunSkillHandler::Fire(glm::vec2 aim) {
    glm::vec3 start = SpawnPoint() + glm::vec3(aim.x * offer, offerY, aim.y * offer);
    if (NetworkView* view = View()) {
        view->RPC("LGCreateBulletRPC", ReceiverGroup::Others,
                  NetSkillData{playerId, start.x, start.y, start.z, aim.x, aim.y});
    }
    CreateItemAffect(playerId, start, aim);
}

void LongGunSkillHandler::ActiveLongGunRPC(glm::vec2 direction) { Animate(direction, nullptr); }

void LongGunSkillHandler::LGCreateBulletRPC(NetSkillData data) {
    CreateItemAffect(data.playerId, data.GetPosition(), data.GetDirection2D());
}

void LongGunSkillHandler::CreateItemAffect(std::int16_t shooterId, glm::vec3 position, glm::vec2 direction) {
    ObjectPools* pools = ObjectPools::instance();
    GameObject* object = pools ? pools->SpawnObject(TemplateType::bullet_of_longgun, position) : nullptr;
    GunBulletItem* bullet = object ? object->GetComponent<GunBulletItem>() : nullptr;
    if (!bullet) return;
    bullet->Setup(skillLevel, glm::vec3(direction.x, 0.0f, direction.y), GetSkillRange());
    bullet->InitiateStats(shooterId, GetDamageDeal());
    bullet->ShowMuzzle();

    std::erase_if(dicBullets, [](const auto& entry) { return !entry.second || !entry.second->IsLive(); });
    auto id = static_cast<std::int16_t>(dicBullets.size());
    while (dicBullets.count(id)) ++id;
    bullet->SetBulletId(id);
    Ref<LongGunSkillHandler> self(this);
    bullet->OnBulletDespawn = [self](std::int16_t despawned) {
        if (self) self->OnBulletDespawn(despawned);
    };
    dicBullets[id] = Ref<GunBulletItem>(bullet);
}

void LongGunSkillHandler::OnBulletDespawn(std::int16_t id) {
    if (dicBullets.erase(id) == 0) Log::Error("oop,OnBulletDespawn()- missing bullet :{0} in dic bullets", id);
}

void LongGunSkillHandler::DespawnBulletRPC(std::int16_t bulletId) {
    auto it = dicBullets.find(bulletId);
    if (it == dicBullets.end() || !it->second) {
        Log::Error("oop,DespawnBulletRPC- missing bullet :{0} in dic bullets", bulletId);
        return;
    }
    it->second->DoDestroy();
}

}  // namespace kestrel
