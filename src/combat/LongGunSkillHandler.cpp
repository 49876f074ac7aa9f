/*
 * Makes one pooled bullet per shot, sets its flight and damage, then files it under a free id so
 * that it can be found and removed later.
 */
#include "combat/LongGunSkillHandler.h"

#include "foundation/ObjectPools.h"

namespace kestrel {

LongGunSkillHandler::LongGunSkillHandler() {
    skillType = CommonSkillType::longGun;
    audioType = AudioType::long_gun;
}

void LongGunSkillHandler::CreateItemAffect(std::int16_t shooterId, glm::vec3 position, glm::vec2 direction) {
    ObjectPools* pools = ObjectPools::Of(world());
    GameObject* object = pools ? pools->SpawnObject(TemplateType::bullet_of_longgun, position) : nullptr;
    GunBulletItem* bullet = object ? object->GetComponent<GunBulletItem>() : nullptr;
    if (!bullet) return;
    bullet->Setup(skillLevel, glm::vec3(direction.x, 0.0f, direction.y), GetSkillRange());
    bullet->InitiateStats(shooterId, GetDamageDeal());
    bullet->ShowMuzzle();

    PruneBullets();
    // With ids 0 and 2 live the size gives 2, which is taken, so the bullet gets 3. Pruning first
    // keeps dead entries from holding ids.
    auto id = static_cast<std::int16_t>(dicBullets.size());
    while (dicBullets.count(id)) ++id;
    // Set before Track, which uses the bullet's id as the map key.
    bullet->SetBulletId(id);
    Track(*bullet);
}

}  // namespace kestrel
