/*
 * Turns the animator's current states into the numbers a figure is drawn with, keeping nothing
 * between calls. PoseOf reads the Base, Skill and Reaction layers in that order, and a later layer
 * can add to what the earlier ones set or, for a fall, wipe it. StanceOf looks at the skill layer
 * through the same attack table, and Apply writes both results to the figure.
 */
#include "render/FigurePoser.h"

#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

namespace kestrel {

namespace {

// Rounding down rather than towards zero keeps negative input in 0..1 as well: -0.25 gives 0.75.
float Fraction(float x) {
    return x - std::floor(x);
}

struct Attack {
    const char* state;
    WeaponStance stance;
    bool skill;
};
constexpr Attack kAttacks[] = {
    {"BT_Attack_Bomb", WeaponStance::Bomb, false},
    {"BT_Attack_LongGun", WeaponStance::LongGun, false},
    {"BT_Attack_ShortGun", WeaponStance::Shotgun, false},
    {"BT_PrivateSkill", WeaponStance::None, true},
};

const Attack* AttackOf(const AnimatorStateInfo& state) {
    for (const Attack& a : kAttacks)
        if (state.IsName(a.state)) return &a;
    return nullptr;
}

}  // namespace

FigurePose FigurePoser::PoseOf(const Animator* animator, float worldTime) {
    FigurePose pose;
    // At 3.0 seconds this is 3.0 / 2.4 = 1.25, so the second breath is a quarter through.
    pose.breath = Fraction(worldTime / kBreathSeconds);
    if (!animator || !animator->isActiveAndEnabled()) return pose;
    const int base = animator->GetLayerIndex("Base");
    if (base >= 0) {
        AnimatorStateInfo now = animator->GetCurrentStateInfo(base);
        AnimatorStateInfo next = animator->GetNextStateInfo(base);
        // Mid-transition the stride fades in or out with the transition's progress.
        const bool walking = now.IsName("Walk");
        const bool toWalk = next.IsName("Walk");
        if (walking || toWalk) {
            const AnimatorStateInfo& walk = walking ? now : next;
            pose.walkPhase = Fraction(walk.normalizedTime);
            pose.walk = 1;
            // The weight is a flat half for the whole transition, in or out.
            if (animator->IsInTransition(base)) pose.walk = 0.5f;
        }
        pose.cheer = now.IsName("Victory") || next.IsName("Victory");
    }
    const int skill = animator->GetLayerIndex("Skill");
    if (skill >= 0) {
        AnimatorStateInfo now = animator->GetCurrentStateInfo(skill);
        if (const Attack* attack = AttackOf(now)) {
            // Clamped, not wrapped: a state that has run to 1.7 stays at 1, and one that has just
            // begun already reads 0.01 rather than 0.
            pose.attack = std::clamp(now.normalizedTime, 0.01f, 1.0f);
            pose.skill = attack->skill;
        }
    }
    const int reaction = animator->GetLayerIndex("Reaction");
    if (reaction >= 0) {
        AnimatorStateInfo now = animator->GetCurrentStateInfo(reaction);
        if (now.IsName("Hit")) pose.hit = std::clamp(now.normalizedTime, 0.01f, 0.99f);
        if (now.IsName("Die")) {
            // A fall has no walk, attack or flinch left in it.
            pose = {};
            // The reset also drops breath and cheer, so this layer has to be read last.
            pose.fall = std::clamp(now.normalizedTime, 0.01f, 1.0f);
        }
    }
    return pose;
}

WeaponStance FigurePoser::StanceOf(const Animator* animator) {
    if (!animator || !animator->isActiveAndEnabled()) return WeaponStance::None;
    const int skill = animator->GetLayerIndex("Skill");
    if (skill < 0) return WeaponStance::None;
    const Attack* attack = AttackOf(animator->GetCurrentStateInfo(skill));
    return attack ? attack->stance : WeaponStance::None;
}

// A disabled animator empties the hands, because StanceOf returns None for it; only a null one
// leaves the stance alone.
void FigurePoser::Apply(FigureRenderer& figure, const Animator* animator, float worldTime) {
    figure.pose = PoseOf(animator, worldTime);
    // With an animator, the weapon shows in hand while it is used and the hands are free
    // between attacks; without one the figure keeps what it was given.
    if (animator) figure.stance = StanceOf(animator);
}

}  // namespace kestrel
