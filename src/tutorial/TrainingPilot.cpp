/*
 * Each frame Update reads the script's stage and turns it into one action: walk to an item or
 * area, fight the nearest enemy, press the skill, or stand. Fight chooses its distance from the
 * weapons whose buttons are lit, WalkTo closes in along a path that arrives later through a
 * callback, and Fire presses a button once the pilot's timers and the weapon allow it. The pilot
 * reports nothing to the script: it only sees the stage change.
 */
#include "tutorial/TrainingPilot.h"

#include "arena/ItemOnMap.h"
#include "bots/PlayerBot.h"
#include "character/PlayerManager.h"
#include "combat/PlayerSkill.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "tutorial/GameSceneTutorial.h"
#include "tutorial/UIGameSceneTutorial.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace kestrel {

namespace {
using Stage = TrainingScript::Stage;
using Look = TrainingScript::Look;

// Indexed by button number, so the order has to match cooldown_ and the buttons the script lights:
// bomb, long gun, shotgun.
constexpr CommonSkillType kWeapons[] = {CommonSkillType::bomb, CommonSkillType::longGun,
                                        CommonSkillType::shortgun};

glm::vec2 Flat(glm::vec3 v) {
    return {v.x, v.z};
}

float FlatDistance(glm::vec3 a, glm::vec3 b) {
    return glm::length(Flat(b - a));
}
}  // namespace

void TrainingPilot::Start() {
    training_ = Ref<GameSceneTutorial>(GameSceneTutorial::Of(world()));
}

void TrainingPilot::OnDestroy() {
    if (request_ != 0) PathfindingSystem::Of(world()).Cancel(request_);
    request_ = 0;
}

PlayerManager* TrainingPilot::Hero() const {
    GameSceneTutorial* training = training_.get();
    PlayerManager* hero = training ? training->player.get() : nullptr;
    // A dead hero counts as none, so Update gives no orders until a living one is there.
    return hero && !hero->IsDead ? hero : nullptr;
}

void TrainingPilot::SilenceBrain(PlayerManager& hero) {
    // Looked up once only: a hero found without a piloted brain is not checked again.
    if (silenced_) return;
    silenced_ = true;
    if (auto* brain = hero.gameObject().GetComponent<PlayerBot>(); brain && brain->pilot)
        brain->SetEnabled(false);
}

void TrainingPilot::Stand(PlayerManager& hero) {
    hero.UpdateMoverment(glm::vec2(0.0f));
}

bool TrainingPilot::WalkTo(PlayerManager& hero, glm::vec3 goal, float near) {
    const glm::vec3 position = hero.GetPosition();
    if (FlatDistance(position, goal) <= near) {
        Stand(hero);
        return false;
    }
    const float dt = world().time().deltaTime;
    pathAge_ += dt;
    // Less than 0.02 in a frame counts as standing still; a longer step starts the count again.
    stuckFor_ = FlatDistance(position, lastPosition_) < 0.02f ? stuckFor_ + dt : 0;
    lastPosition_ = position;
    PathfindingSystem& paths = PathfindingSystem::Of(world());
    const bool goalMoved = FlatDistance(goal, pathGoal_) > 1.0f;
    // One request at a time: request_ goes back to 0 in the callback. The first walk asks at once,
    // since pathGoal_ starts far away at 1e9. Without a graph nothing is asked and the hero steers
    // straight at the goal.
    if (paths.graph() && request_ == 0 && (goalMoved || pathAge_ > kRepathSeconds || stuckFor_ > 0.5f)) {
        pathGoal_ = goal;
        pathAge_ = 0;
        stuckFor_ = 0;
        Ref<TrainingPilot> self(this);
        request_ = paths.RequestPath(
            position, goal,
            [self](const Path& path) {
                // The answer can come after the pilot is gone.
                if (!self) return;
                self->request_ = 0;
                // A failed path, or one of a single point, leaves path_ empty, so the hero heads
                // straight for the goal until a later request succeeds.
                self->path_.Clear();
                if (path.success() && path.points.size() >= 2) self->path_.SetPath(path.points);
            },
            Ref<Component>(this));
    }
    glm::vec3 ahead = goal;
    // The old path still serves while a new one is awaited, but only if it ends within 1.5 of the
    // goal. If it ended at the old goal, it is kept after a move of 1.2 and ignored after one of
    // 2.
    if (path_.valid() && FlatDistance(path_.points().back(), goal) < 1.5f) {
        path_.MoveToClosestPoint(position);
        path_.MoveToCircleIntersection(position, kFollowRadius);
        ahead = path_.remainingDistance() > 0 ? path_.position() : goal;
    }
    glm::vec2 direction = Flat(ahead - position);
    // A point right under the hero gives no direction, so the goal itself is used; the division
    // below then yields a unit vector.
    if (glm::length(direction) < 1e-4f) direction = Flat(goal - position);
    const float length = glm::length(direction);
    hero.UpdateMoverment(length > 0 ? direction / length : glm::vec2(0.0f));
    return true;
}

PlayerManager* TrainingPilot::NearestEnemy(const PlayerManager& hero) const {
    GameSceneTutorial* training = training_.get();
    if (!training) return nullptr;
    PlayerManager* best = nullptr;
    float bestDistance = 0;
    for (const Ref<GameObject>& object : training->listEnemies) {
        auto* enemy = object ? object->GetComponent<PlayerManager>() : nullptr;
        // Dead enemies stay in the list, so they are skipped here; of two equally near, the first
        // is kept.
        if (!enemy || enemy->IsDead) continue;
        const float d = FlatDistance(hero.GetPosition(), enemy->GetPosition());
        if (!best || d < bestDistance) best = enemy, bestDistance = d;
    }
    return best;
}

bool TrainingPilot::Fire(PlayerManager& hero, int button, glm::vec3 target) {
    auto* skills = hero.gameObject().GetComponent<PlayerSkill>();
    if (!skills || cooldown_[static_cast<std::size_t>(button)] > 0 || sinceShot_ < kShotGap) return false;
    const glm::vec2 to = Flat(target - hero.GetPosition());
    const float distance = glm::length(to);
    if (button == TrainingScript::kSkill) {
        if (!skills->PrivateSkillHandler()) {
            problem_ = "the hero has no skill to press";
            return false;
        }
        hero.UseSkill(CommonSkillType::default_skill, CommonSkillLevel::none,
                      distance > 0 ? to / distance : hero.GetForward2D());
        cooldown_[3] = skills->GetCooldown();
        ++skills_;
    } else {
        ISkillBase* weapon = skills->GetActiveSkill(kWeapons[button]);
        if (!weapon || !weapon->CanUseSkill()) return false;
        const float range = weapon->GetSkillRange();
        // Keeps the aim vector longer than 0 and at most 1: with a range of 6, a target 3 away
        // gives 0.5 and one 7 away is refused.
        if (distance <= 0 || distance > range) return false;
        // The stick pulled as far as the target: a bomb lands on it, a shot flies along it.
        hero.UseSkill(kWeapons[button], weapon->GetCommonSkillLevel(), to / range);
        cooldown_[static_cast<std::size_t>(button)] = weapon->GetSkillCountdown();
        ++shots_;
    }
    sinceShot_ = 0;
    return true;
}

void TrainingPilot::Fight(PlayerManager& hero, PlayerManager& enemy, float) {
    GameSceneTutorial* training = training_.get();
    UIGameSceneTutorial* hints = training ? training->hintView.get() : nullptr;
    auto* skills = hero.gameObject().GetComponent<PlayerSkill>();
    if (!hints || !skills) return;
    // The lit weapon with the longest reach decides how close to go.
    float reach = 0;
    for (int b = 0; b < 3; ++b) {
        if (hints->ButtonLook(b) == Look::Dimmed) continue;
        if (ISkillBase* weapon = skills->GetActiveSkill(kWeapons[b]); weapon && weapon->CanUseSkill())
            reach = std::max(reach, weapon->GetSkillRange());
    }
    // No lit weapon can be used just now: stay close to the enemy until one can.
    if (reach <= 0) {
        WalkTo(hero, enemy.GetPosition(), 2.0f);
        return;
    }
    const glm::vec3 target = enemy.GetPosition();
    // Stops at 70% of the reach, 7 for a range of 10, which leaves a margin if the enemy steps
    // back. True means still walking, so nothing is fired on the way.
    if (WalkTo(hero, target, reach * 0.7f)) return;
    // In reach: the lit buttons in turn, the skill too when it is lit.
    for (int b = 0; b < 4; ++b) {
        // Fire refuses a button that is cooling down or out of range, which lets the next one have
        // its turn; the first accepted press ends the frame's work.
        if (hints->ButtonLook(b) == Look::Dimmed) continue;
        if (Fire(hero, b, target)) return;
    }
}

void TrainingPilot::Update() {
    const float dt = world().time().deltaTime;
    // The timers run even without a hero; a value at or below zero means ready.
    for (float& c : cooldown_) c -= dt;
    sinceShot_ += dt;
    PlayerManager* hero = Hero();
    GameSceneTutorial* training = training_.get();
    if (!hero || !training) return;
    SilenceBrain(*hero);
    UIGameSceneTutorial* hints = training->hintView.get();
    const int stage = static_cast<int>(training->script().stage());
    // stage_ starts at -1, so the first stage seen gets the reaction pause too.
    if (stage != stage_) {
        stage_ = stage;
        sinceStage_ = 0;
    }
    sinceStage_ += dt;
    if (sinceStage_ < kReaction) {
        Stand(*hero);
        return;
    }
    switch (training->script().stage()) {
        case Stage::FindBomb:
        case Stage::FindLonggun:
        case Stage::FindShortGun:
            // Goes practically onto the item, since the script leaves a find stage only when the
            // weapon is equipped.
            if (ItemOnMap* item = training->ShownItem())
                WalkTo(*hero, item->transform().position(), 0.05f);
            else
                Stand(*hero);
            return;
        case Stage::UseBomb:
        case Stage::UseLonggun:
        case Stage::UseShortGun:
        case Stage::Pack1Fight:
        case Stage::Pack2Fight:
            if (PlayerManager* enemy = NearestEnemy(*hero))
                Fight(*hero, *enemy, dt);
            else
                Stand(*hero);
            return;
        case Stage::UseSkill:
            Stand(*hero);
            // Needs no enemy: the skill is aimed towards the first area, where the hero goes next.
            if (hints && hints->ButtonLook(TrainingScript::kSkill) != Look::Dimmed)
                Fire(*hero, TrainingScript::kSkill, training->tutorialPack1);
            return;
        case Stage::Pack1:
            WalkTo(*hero, training->tutorialPack1, 1.0f);
            return;
        case Stage::Pack2:
            WalkTo(*hero, training->tutorialPack2, 1.0f);
            return;
        default:
            Stand(*hero);
            return;
    }
}

}  // namespace kestrel
