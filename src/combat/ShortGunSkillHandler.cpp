/*
 * Turns one shot into a fan of pooled pellets: the aim becomes a heading in degrees, PelletAngles
 * spreads it, and CreateItemAffect spawns, sets up, numbers and tracks a pellet per angle.
 */
#include "combat/ShortGunSkillHandler.h"

#include "foundation/ObjectPools.h"

#include <cmath>

namespace kestrel {

ShortGunSkillHandler::ShortGunSkillHandler() {
    skillType = CommonSkillType::shortgun;
    audioType = AudioType::short_gun;
    offerY = 0.2f;
}

void ShortGunSkillHandler::OnShot() {
    if (PlayerManager* owner = playerMgr.get(); owner && !owner->IsBot())
        CombatLinks::Of(world()).OnVibrate.Invoke();
}

// Heading 0 and spread 50 step by 10 and give 25, 15, 5, -5, -15.
std::vector<float> ShortGunSkillHandler::PelletAngles(float heading, float spread) {
    std::vector<float> angles;
    for (int n = kPellets; n >= 1; --n) angles.push_back(heading - spread * 0.5f + (spread / kPellets) * n);
    return angles;
}

void ShortGunSkillHandler::CreateItemAffect(std::int16_t shooterId, glm::vec3 position, glm::vec2 direction) {
    ObjectPools* pools = ObjectPools::Of(world());
    if (!pools) return;
    // x comes first so that aim (0, 1) is heading 0 and (1, 0) is 90, which suits a yaw about the
    // y axis.
    const float heading = std::atan2(direction.x, direction.y) * 57.29578f;
    const float spread = skillData ? skillData->spreadAngle : 0.0f;
    PruneBullets();
    int n = kPellets;
    for (float angle : PelletAngles(heading, spread)) {
        GameObject* object = pools->SpawnObject(TemplateType::bullet_of_shortgun, position);
        ShortgunBulletItem* pellet = object ? object->GetComponent<ShortgunBulletItem>() : nullptr;
        if (!pellet) return;
        pellet->Setup(skillLevel, GetSkillRange(), angle, spread);
        pellet->InitiateStats(shooterId, GetDamageDeal());
        pellet->ShowMuzzle();
        // Pellets ask for k = 5 down to 1. An id still in dicBullets moves k up to the next free
        // one: if k = 5 alone is taken, the first pellet gets 6.
        int k = n--;
        while (dicBullets.count(static_cast<std::int16_t>(kFirstPelletId + k))) ++k;
        pellet->SetBulletId(kFirstPelletId + k);
        Track(*pellet);
    }
}

}  // namespace kestrel
