/*
 * Drives one lobby hero's look: its tint, idle sway and highlight. OnInit sets the locked state,
 * tints the figure and plays a first highlight; Update then turns the model and fades the flash
 * that Hightlight started. It runs on unscaled time, so a slowed or paused game clock does not
 * stop it.
 */
#include "showcase/UIHeroModel.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/visual/FigureRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrel {

void UIHeroModel::Awake() {
    if (!animator) animator = gameObject().GetComponentInChildren<Animator>(true);
    if (!heroMaterial) {
        heroMaterial = gameObject().GetComponentInChildren<FigureRenderer>(true);
        // The figure's own colour is taken only when the figure is found here; with heroMaterial
        // set beforehand, baseColor stays as given.
        if (heroMaterial) baseColor = heroMaterial->color();
    }
}

void UIHeroModel::OnInit(bool unlocked) {
    unlocked_ = unlocked;
    since_ = 0;
    ApplyTint();
    Hightlight();
}

float UIHeroModel::flash() const {
    if (flashLeft_ <= 0 || flashSeconds <= 0) return 1.0f;
    // Halfway through the fade, with 0.3 of 0.6 s left, the factor is 1 + 0.35 * 0.5 = 1.175.
    return 1.0f + flashGain * (flashLeft_ / flashSeconds);
}

float UIHeroModel::swayAngle() const {
    if (swaySeconds <= 0) return 0;
    return swayDegrees * std::sin(since_ * 2.0f * std::numbers::pi_v<float> / swaySeconds);
}

void UIHeroModel::ApplyTint() {
    FigureRenderer* figure = heroMaterial.get();
    if (!figure) return;
    const float k = (unlocked_ ? 1.0f : 0.45f) * (unlocked_ ? flash() : 1.0f);
    figure->SetColor(Color{std::min(1.0f, baseColor.r * k), std::min(1.0f, baseColor.g * k),
                           std::min(1.0f, baseColor.b * k), 1});
}

void UIHeroModel::Update() {
    const float dt = world().time().unscaledDeltaTime;
    since_ += dt;
    if (flashLeft_ > 0) {
        flashLeft_ = std::max(0.0f, flashLeft_ - dt);
        // Also runs on the frame where the time reaches zero, which brings back the plain tint.
        ApplyTint();
    }
    transform().SetLocalEulerAngles({0, swayAngle(), 0});
}

void UIHeroModel::Hightlight() {
    ++highlights_;
    // A locked hero stays grey: no flash.
    if (unlocked_) {
        flashLeft_ = flashSeconds;
        ApplyTint();
    }
    if (Animator* a = animator.get()) a->SetTrigger("hightlight");
    Transform& t = transform();
    TweenSystem& tweens = TweenSystem::Of(world());
    // A hop still in flight is dropped and the position reset, so that quick repeats do not start
    // in mid-air.
    tweens.KillTarget(&t);
    t.SetLocalPosition({0, 0, 0});
    tweens.LocalJump(t, glm::vec3(0), 0.35f, 1, 0.45f);
}

void UIHeroModel::UnHightlight() {
    if (Animator* a = animator.get()) a->SetTrigger("idle");
}

}  // namespace kestrel
