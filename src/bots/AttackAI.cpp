/*
 * Runs a bot's fighting with common weapons. Skill events from the character fill the level and
 * countdown maps, which ReadyWeapon reads to find something that can fire at a given distance.
 * Each update runs AttackStep, which searches, chases or fires freely depending on the two flags
 * set by commands, and then lowers the countdowns. Found and lost targets are reported to the bot
 * as events, and every shot goes through UseSkill, which restarts both the shared rate timer and
 * the weapon's own countdown.
 */
#include "bots/AttackAI.h"

#include "bots/BotLevel.h"
#include "bots/PlayerBot.h"
#include "character/PlayerManager.h"
#include "combat/PlayerSkill.h"
#include "foundation/LayerNames.h"
#include "foundation/TagContant.h"
#include "foundation/Util.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace kestrel {

void AttackAI::OnInitiate(PlayerManager& manager, PlayerBot& bot) {
    BaseAIGeneric::OnInitiate(manager, bot);
    dictionaryCommonSkillLevels.clear();
    dictionaryCommonSkillCountdowns.clear();
    // The handler captures this, so OnExit has to remove it before this behaviour goes away.
    skillEvent_ = manager.OnSkillActived.Add([this](CommonSkillType t, CommonSkillLevel l) { OnSkillActived(t, l); });
    // These are copies, so a later change to the manager's tuning doesn't reach a running
    // behaviour. If a tuning is missing, the record keeps the values it had.
    if (const AIConfig* c = BotTunings::TargetBot(manager.world())) targetBotData = c->attackAIData;
    if (const AIConfig* c = BotTunings::TargetPlayer(manager.world())) targetPlayerData = c->attackAIData;
}

void AttackAI::OnExit() {
    if (PlayerManager* manager = playerMgr.get()) manager->OnSkillActived.Remove(skillEvent_);
    skillEvent_ = 0;
}

void AttackAI::OnCommand(const PlayerBotCommand& command) {
    switch (command.CommandType) {
        case PlayerBotCommandType::FIND_PLAYER:
            IsFindPlayer = true;
            IsChasePlayer = false;
            break;
        case PlayerBotCommandType::CHASE_PLAYER:
            chasePlayer = command.player;
            // A command with an empty player starts no chase. Finding and chasing exclude each
            // other, so each command sets both flags.
            IsChasePlayer = static_cast<bool>(chasePlayer);
            IsFindPlayer = false;
            break;
        case PlayerBotCommandType::GIVE_UP_PLAYER:
            IsFindPlayer = false;
            IsChasePlayer = false;
            break;
        default: break;
    }
}

void AttackAI::OnSkillActived(CommonSkillType type, CommonSkillLevel level) {
    if (type == CommonSkillType::default_skill) return;
    dictionaryCommonSkillLevels[type] = level;
    // emplace leaves an existing countdown alone, so picking up a weapon again changes its level
    // but doesn't make it ready early.
    dictionaryCommonSkillCountdowns.emplace(type, 0.0f);
    if (type == CommonSkillType::bomb) hasBomb = true;
    if (type == CommonSkillType::longGun) hasLonggun = true;
    if (type == CommonSkillType::shortgun) hasShortgun = true;
    Mirror();
}

bool AttackAI::HasSkill(CommonSkillType type) const {
    auto level = dictionaryCommonSkillLevels.find(type);
    if (level == dictionaryCommonSkillLevels.end() || level->second <= CommonSkillLevel::none) return false;
    auto countdown = dictionaryCommonSkillCountdowns.find(type);
    // A held weapon without a countdown entry counts as ready.
    return countdown == dictionaryCommonSkillCountdowns.end() || countdown->second <= 0;
}

bool AttackAI::HasSkillInRange(CommonSkillType type, float range) const {
    if (!HasSkill(type)) return false;
    PlayerManager* manager = playerMgr.get();
    auto* skill = manager ? manager->gameObject().GetComponent<PlayerSkill>() : nullptr;
    if (!skill) return false;
    // at() can't throw here, because HasSkill has already found the entry.
    return range <= skill->GetCommonSkillRange(type, dictionaryCommonSkillLevels.at(type));
}

CommonSkillType AttackAI::ReadyWeapon(float range) const {
    for (CommonSkillType type : kWeaponOrder) {
        // With a ready bomb reaching 8 and a ready long gun reaching 15, a distance of 12 skips
        // the bomb and returns the long gun.
        if (HasSkillInRange(type, range)) return type;
    }
    return CommonSkillType::default_skill;
}

std::vector<PlayerManager*> AttackAI::BoxList() const {
    std::vector<PlayerManager*> out;
    PlayerManager* self = playerMgr.get();
    if (!self) return out;
    // OverlapBox takes half extents, so a range of 20 reaches 10 units to each side along the
    // world axes.
    const float half = nontargetAttackRange / 2;
    auto hits = PhysicsWorld::Of(self->world())
                    .OverlapBox(self->GetPosition(), glm::vec3(half), glm::quat(1, 0, 0, 0),
                                Layers::Mask({LayerNames::PLAYER}), true);
    for (Collider* collider : hits) {
        GameObject& object = collider->gameObject();
        if (!object.CompareTag(TagContant::PLAYER)) continue;
        auto* other = object.GetComponent<PlayerManager>();
        if (!other || other->PlayerId == self->PlayerId || other->IsDead) continue;
        out.push_back(other);
    }
    return out;
}

std::vector<PlayerManager*> AttackAI::SphereList(float radius) const {
    std::vector<PlayerManager*> out;
    PlayerManager* self = playerMgr.get();
    if (!self) return out;
    auto hits = PhysicsWorld::Of(self->world())
                    .OverlapSphere(self->GetPosition(), radius, Layers::Mask({LayerNames::PLAYER}), true);
    for (Collider* collider : hits) {
        GameObject& object = collider->gameObject();
        if (!object.CompareTag(TagContant::PLAYER)) continue;
        auto* other = object.GetComponent<PlayerManager>();
        // Unlike BoxList, this also drops invisible characters, so private skills aren't aimed at
        // them.
        if (!other || other->PlayerId == self->PlayerId || other->IsDead || other->IsInvisible()) continue;
        out.push_back(other);
    }
    return out;
}

// Picks by the bot's current search type. A list that isn't empty needs a live playerMgr, which
// BoxList and SphereList ensure by returning nothing without one. On equal distance or health the
// earlier entry wins.
PlayerManager* AttackAI::Choose(const std::vector<PlayerManager*>& list) const {
    if (list.empty()) return nullptr;
    PlayerManager* self = playerMgr.get();
    switch (BotMgr().FindPlayerType()) {
        case PlayerBotFindPlayerType::Normal: return list.front();
        case PlayerBotFindPlayerType::Nearest: {
            PlayerManager* best = nullptr;
            float bestDistance = 0;
            for (PlayerManager* p : list) {
                const float d = glm::distance(p->GetPosition(), self->GetPosition());
                if (!best || d < bestDistance) best = p, bestDistance = d;
            }
            return best;
        }
        case PlayerBotFindPlayerType::Lowest: {
            PlayerManager* best = nullptr;
            for (PlayerManager* p : list) {
                if (!best || p->Health() < best->Health()) best = p;
            }
            return best;
        }
    }
    return list.front();
}

const AttackAIData& AttackAI::DataAgainst(const PlayerManager& target) const {
    return target.IsBot() ? targetBotData : targetPlayerData;
}

float AttackAI::AttackRangeAgainst(const PlayerManager& target) const {
    const AttackAIData& d = DataAgainst(target);
    return BotLevel::Value(d.MinAttackRange, d.MaxAttackRange, BotMgr().GetLevel());
}

// Passes when enough time has gone by since the last shot and a random draw succeeds. A failed
// draw doesn't touch useSkillTimes, so the next call draws again at once; the success rate
// therefore acts per check, not per interval.
bool AttackAI::RateTest(const AttackAIData& d) {
    if (BotMgr().IsUseSkill) return false;
    PlayerManager* self = playerMgr.get();
    const int level = BotMgr().GetLevel();
    const float now = self->world().time().time;
    if (!(now - useSkillTimes > BotLevel::Value(d.minAttackRate, d.maxAttackRate, level))) return false;
    return Util::rng(self->world()).Value() <=
           BotLevel::Value(d.minAttackSuccessRate, d.maxAttackSuccessRate, level);
}

glm::vec2 AttackAI::AimDirection(glm::vec2 direction, const AttackAIData& d) {
    const float accuracy = BotLevel::Value(d.minAttackAccuracy, d.maxAttackAccuracy, BotMgr().GetLevel());
    const float a = Util::rng(playerMgr->world()).Value();
    // The offset has length 1 - accuracy: at 1 the direction is unchanged, at 0.75 it shifts by
    // 0.25.
    return direction + glm::vec2(std::sin(a), std::cos(a)) * (1 - accuracy);
}

// Expects a weapon that ReadyWeapon returned, since the map's operator[] would add an entry for
// one not held. Timer and countdown are set before the character fires, so code reacting to the
// shot already sees them running.
void AttackAI::UseSkill(CommonSkillType type, glm::vec2 direction) {
    PlayerManager* self = playerMgr.get();
    useSkillTimes = self->world().time().time;
    auto* skill = self->gameObject().GetComponent<PlayerSkill>();
    const CommonSkillLevel level = dictionaryCommonSkillLevels[type];
    dictionaryCommonSkillCountdowns[type] = skill ? skill->GetCommonSkillCooldown(type, level) : 0.0f;
    self->UseSkill(type, level, direction);
    Mirror();
    BotMgr().OnFired.Invoke(type);
}

void AttackAI::StopChase() {
    IsChasePlayer = false;
    chasePlayer = Ref<PlayerManager>();
}

void AttackAI::AttackStep() {
    PlayerManager* self = playerMgr.get();
    if (!self) return;
    if (IsFindPlayer) {
        if (PlayerManager* found = TryGetPlayer()) {
            // Cleared before the event goes out, so a command sent back while it is handled isn't
            // overwritten. The chase flag is read afterwards, so a chase started that way already
            // acts in this step.
            IsFindPlayer = false;
            PlayerBotEvent e;
            e.EventType = PlayerBotEventType::FOUND_PLAYER;
            e.player = Ref<PlayerManager>(found);
            BotMgr().HandleEvent(e);
        }
    }
    auto flat = [](glm::vec3 d) {
        glm::vec2 v(d.x, d.z);
        const float l = glm::length(v);
        return l > 0 ? v / l : v;
    };
    if (IsChasePlayer) {
        PlayerManager* target = chasePlayer.get();
        // The character no longer exists, so the event carries no player.
        if (!target) {
            PlayerBotEvent e;
            e.EventType = PlayerBotEventType::LOST_PLAYER;
            BotMgr().HandleEvent(e);
            StopChase();
            return;
        }
        const glm::vec3 d = target->GetPosition() - self->GetPosition();
        const float distance = glm::length(d);
        if (distance > AttackRangeAgainst(*target) || target->IsDead) {
            PlayerBotEvent e;
            e.EventType = PlayerBotEventType::LOST_PLAYER;
            // The reference has to be copied before StopChase empties it.
            e.player = chasePlayer;
            BotMgr().HandleEvent(e);
            StopChase();
            return;
        }
        const CommonSkillType weapon = ReadyWeapon(distance);
        // The weapon is checked first, so no random draw is spent while nothing can reach the
        // target.
        if (weapon != CommonSkillType::default_skill && RateTest(DataAgainst(*target))) {
            UseSkill(weapon, AimDirection(flat(d), DataAgainst(*target)));
        }
        // While a chase lasts, the bot doesn't look for other targets in its box.
        return;
    }
    if (BotTunings::Mode(self->world()) == GameMode::BATTLE_ONLINE) {
        PlayerManager* target = TryGetPlayer();
        if (!target) return;
        const glm::vec3 d = target->GetPosition() - self->GetPosition();
        const CommonSkillType weapon = ReadyWeapon(glm::length(d));
        if (weapon == CommonSkillType::default_skill) return;
        // Accuracy comes from the bot's own data, the rate from the data against this kind of
        // target. Aiming draws a random number even when the rate test then refuses the shot, so
        // swapping the two lines would change the sequence of draws.
        const glm::vec2 aim = AimDirection(flat(d), Data());
        if (RateTest(DataAgainst(*target))) UseSkill(weapon, aim);
        return;
    }
    // In other modes the bot's own data decides the rate, and the test comes first, so the physics
    // query runs only when a shot is allowed. Finding no target then leaves the timer as it was.
    if (!RateTest(Data())) return;
    PlayerManager* target = TryGetPlayer();
    if (!target) return;
    const glm::vec3 d = target->GetPosition() - self->GetPosition();
    const CommonSkillType weapon = ReadyWeapon(glm::length(d));
    if (weapon != CommonSkillType::default_skill) UseSkill(weapon, AimDirection(flat(d), Data()));
}

void AttackAI::UpdateCountdowns(float deltaTime) {
    // Values may run below zero, as HasSkill only asks for 0 or less: from 0.5 with steps of 0.2,
    // the weapon is ready after the third.
    for (auto& [type, countdown] : dictionaryCommonSkillCountdowns) countdown -= deltaTime;
    Mirror();
}

void AttackAI::OnUpdate(float deltaTime) {
    // Attacking comes first, so a weapon whose countdown runs out in this update can fire from the
    // next one on.
    AttackStep();
    UpdateCountdowns(deltaTime);
}

// Copies the map's countdowns into the three plain fields, with 0 for a weapon not recorded.
// HasSkill reads the map, so writing to these fields doesn't affect firing.
void AttackAI::Mirror() {
    auto get = [&](CommonSkillType t) {
        auto it = dictionaryCommonSkillCountdowns.find(t);
        return it == dictionaryCommonSkillCountdowns.end() ? 0.0f : it->second;
    };
    bombSkillCountdown = get(CommonSkillType::bomb);
    longGunSkillCountdown = get(CommonSkillType::longGun);
    shortgunSkillCountdown = get(CommonSkillType::shortgun);
}

}  // namespace kestrel
