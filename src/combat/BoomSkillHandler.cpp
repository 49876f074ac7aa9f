/*
 * Throws the bomb on the owner's side and repeats it on the other clients with two RPCs.
 * ActiveSkill fixes the target and sends the first, which only starts the animation; at the fire
 * moment it creates the local ball and sends the second, which carries spawn, target and
 * direction. Each client thus simulates a ball of its own from the same starting values.
 */
#include "combat/BoomSkillHandler.h"

#include "combat/BombItem.h"
#include "combat/CombatRpc.h"
#include "foundation/ObjectPools.h"
#include "platform/net/RpcRegistry.h"

namespace kestrel {

void BoomSkillHandler::RegisterRpcs(RpcRegistry& rpcs) {
    // These strings must match the names passed to RPC() in ActiveSkill.
    rpcs.Register("ActiveSkillBombRPC", &BoomSkillHandler::ActiveSkillBombRPC);
    rpcs.Register("BombCreateAffectRPC", &BoomSkillHandler::BombCreateAffectRPC);
}

BoomSkillHandler::BoomSkillHandler() {
    skillType = CommonSkillType::bomb;
    audioType = AudioType::throw_bomb;
}

void BoomSkillHandler::Awake() { CombatRpc::Attach(this); }

// The 2D directions hold world x and z. With range 6, a direction of (0.5, 0) lands 3 away along
// x. With no direction, an auto-target 10 away is cut to 6, while one 4 away is hit exactly. An
// auto-target straight above or below gives no direction, so the facing is used.
BoomSkillHandler::Throw BoomSkillHandler::ResolveThrow(glm::vec3 p, glm::vec2 direction, float range,
                                                       std::optional<glm::vec3> autoTarget, glm::vec2 facing) {
    Throw t;
    t.target = p;
    if (direction != glm::vec2(0.0f)) {
        t.forward = direction;
        t.target += glm::vec3(direction.x * range, 0.0f, direction.y * range);
    } else if (autoTarget && glm::vec2(autoTarget->x - p.x, autoTarget->z - p.z) != glm::vec2(0.0f)) {
        glm::vec2 to(autoTarget->x - p.x, autoTarget->z - p.z);
        t.forward = glm::normalize(to);
        if (glm::length(to) > range) {
            t.target += glm::vec3(t.forward.x * range, 0.0f, t.forward.y * range);
        } else {
            t.target = glm::vec3(autoTarget->x, p.y, autoTarget->z);
        }
    } else {
        t.forward = facing;
        t.target += glm::vec3(facing.x * range, 0.0f, facing.y * range);
    }
    // The target keeps the thrower's height, which the ball later takes as its ground.
    t.target.y = p.y;
    return t;
}

void BoomSkillHandler::ActiveSkill(glm::vec2 direction) {
    if (!CanUseSkill()) {
        Log::Error("Oop,skill is not active!");
        return;
    }
    // Remote copies stop here; they act on the RPCs instead.
    if (!IsMineView()) return;
    direct2D = direction;
    PlayerManager& owner = *playerMgr;
    std::optional<glm::vec3> autoTarget;
    if (auto* target = owner.gameObject().GetComponentInChildren<IPlayerAutoTarget>(true)) {
        autoTarget = target->TargetPosition();
    }
    Throw t = ResolveThrow(owner.GetPosition(), direction, GetSkillRange(), autoTarget, owner.GetForward2D());
    owner.FollowDirection(t.forward);
    View()->RPC("ActiveSkillBombRPC", ReceiverGroup::Others, t.forward);
    Ref<BoomSkillHandler> self(this);
    // The target is captured when the skill is used, but the spawn point is read at the fire
    // moment, as the hand may have moved with the animation. The handler may be gone by then,
    // hence the check.
    Animate(t.forward, [self, t] {
        if (!self) return;
        glm::vec3 spawn = self->SpawnPoint();
        self->CreateAffectBomb(self->playerId, spawn, t.target, t.forward);
        if (NetworkView* view = self->View()) {
            view->RPC("BombCreateAffectRPC", ReceiverGroup::Others,
                      NetSkillData{self->playerId, t.target.x, t.target.y, t.target.z, t.forward.x, t.forward.y}, spawn);
        }
    });
    PlaySoundFx();
}

// No fire callback here: the ball arrives with BombCreateAffectRPC, and creating one here too
// would double it.
void BoomSkillHandler::ActiveSkillBombRPC(glm::vec2 direction) { Animate(direction, nullptr); }

void BoomSkillHandler::BombCreateAffectRPC(NetSkillData data, glm::vec3 spawn) {
    CreateAffectBomb(data.playerId, spawn, data.GetPosition(), data.GetDirection2D());
}

void BoomSkillHandler::CreateAffectBomb(std::int16_t throwerId, glm::vec3 spawn, glm::vec3 target, glm::vec2 forward) {
    ObjectPools* pools = ObjectPools::Of(world());
    GameObject* object = pools ? pools->SpawnObject(TemplateType::ball_of_bomb, spawn) : nullptr;
    BombItem* ball = object ? object->GetComponent<BombItem>() : nullptr;
    if (!ball) return;
    // Damage and radius come from this client's copy of the handler, not from the RPC, so its
    // grade and record decide them. Without a record both are 0.
    ball->damage = GetDamageDeal();
    ball->Initiate(throwerId);
    const float radius = skillData ? static_cast<float>(skillData->radius) : 0.0f;
    ball->Setup(skillLevel, glm::vec3(forward.x, 0.0f, forward.y), spawn, target, radius);
}

}  // namespace kestrel
