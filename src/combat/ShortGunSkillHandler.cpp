#include "combat/ShortGunSkillHandler.h"

#include "combat/CombatRpc.h"
#include "foundation/ObjectPools.h"
#include "platform/net/RpcRegistry.h"

#include <cmath>

namespace kestrel {

void ShortGunSkillHandler::RegisterRpcs(RpcRegistry& rpcs) {
    rpcs.Register("ActiveShortGunRPC", &ShortGunSkillHandler::ActiveShortGunRPC);
    rpcs.Register("SGCreateBulletRPC", &ShortGunSkillHandler::SGCreateBulletRPC);
}

ShortGunSkillHandler::ShortGunSkillHandler() {
    skillType = CommonSkillType::shortgun;
    audioType = AudioType::short_gun;
}

void ShortGunSkillHandler::Awake() { CombatRpc::Attach(this); }

void ShortGunSkillHandler::ActiveSkill(glm::vec2 direction) {
    if (!CanUseSkill() || !IsMineView()) return;
    glm::vec2 aim = ResolveAim(direction);
    direct2D = aim;
    View()->RPC("ActiveShortGunRPC", ReceiverGroup::Others, aim);
    Ref<ShortGunSkillHandler> self(this);
    Animate(aim, [self, aim] {
        if (self) self->Fire(aim);
    });
}

void ShortGunSkillHandler::Fire(glm::vec2 aim) {
    glm::vec3 start = SpawnPoint() + glm::vec3(aim.x * offer, offerY, aim.y * offer);
    if (NetworkView* view = View()) {
        view->RPC("SGCreateBulletRPC", ReceiverGroup::Others,
                  NetSkillData{playerId, start.x, start.y, start.z, aim.x, aim.y});
    }
    if (PlayerManager* owner = playerMgr.get(); owner && !owner->IsBot()) CombatLinks::Of(world()).OnVibrate.Invoke();
    CreateItemAffect(playerId, start, aim);
}

void ShortGunSkillHandler::ActiveShortGunRPC(glm::vec2 direction) { Animate(direction, nullptr); }

void ShortGunSkillHandler::SGCreateBulletRPC(NetSkillData data) {
    CreateItemAffect(data.playerId, data.GetPosition(), data.GetDirection2D());
}

std::vector<float> ShortGunSkillHandler::PelletAngles(float heading, float spread) {
    std::vector<float> angles;
    for (int n = kPellets; n >= 1; --n) angles.push_back(heading - spread * 0.5f + (spread / kPellets) * n);
    return angles;
}

void ShortGunSkillHandler::CreateItemAffect(std::int16_t shooterId, glm::vec3 position, glm::vec2 direction) {
    ObjectPools* pools = ObjectPools::instance();
    if (!pools) return;
    const float heading = std::atan2(direction.x, direction.y) * 57.29578f;
    const float spread = skillData ? skillData->spreadAngle : 0.0f;
    std::erase_if(dicBullets, [](const auto& entry) { return !entry.second || !entry.second->IsLive(); });
    int n = kPellets;
    for (float angle : PelletAngles(heading, spread)) {
        GameObject* object = pools->SpawnObject(TemplateType::bullet_of_shortgun, position);
        ShortgunBulletItem* pellet = object ? object->GetComponent<ShortgunBulletItem>() : nullptr;
        if (!pellet) return;
        pellet->Setup(skillLevel, GetSkillRange(), angle, spread);
        pellet->InitiateStats(shooterId, GetDamageDeal());
        pellet->ShowMuzzle();
        int k = n--;
        while (dicBullets.count(static_cast<std::int16_t>(kFirstPelletId + k))) ++k;
        pellet->SetBulletId(kFirstPelletId + k);
        Ref<ShortGunSkillHandler> self(this);
        pellet->OnBulletDespawn = [self](std::int16_t despawned) {
            if (self) self->OnBulletDespawn(despawned);
        };
        dicBullets[pellet->bulletId] = Ref<ShortgunBulletItem>(pellet);
    }
}

void ShortGunSkillHandler::OnBulletDespawn(std::int16_t id) {
    if (dicBullets.erase(id) == 0) Log::Error("oop,OnBulletDespawn()- missing bullet :{0} in dic bullets", id);
}

void ShortGunSkillHandler::DespawnBulletRPC(std::int16_t bulletId) {
    auto it = dicBullets.find(bulletId);
    if (it == dicBullets.end() || !it->second) {
        Log::Error("oop,DespawnBulletRPC- missing bullet :{0} in dic bullets", bulletId);
        return;
    }
    it->second->DoDestroy();
}

}  // namespace kestrel
