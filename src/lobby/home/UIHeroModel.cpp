/*
 * Tints a hero model by its lock state and plays its highlight hop. Awake finds the parts and
 * keeps the untinted colour, which OnInit needs before it can tint.
 */
#include "lobby/home/UIHeroModel.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/visual/FigureRenderer.h"

namespace kestrel {

void UIHeroModel::Awake() {
    if (!animator) animator = gameObject().GetComponentInChildren<Animator>(true);
    if (!heroMaterial) {
        heroMaterial = gameObject().GetComponentInChildren<FigureRenderer>(true);
        if (heroMaterial) baseColor = heroMaterial->color();
    }
}

void UIHeroModel::OnInit(bool unlocked) {
    unlocked_ = unlocked;
    if (FigureRenderer* figure = heroMaterial.get()) {
        const float grey = unlocked ? 1.0f : 0.45f;
        // The tint starts from baseColor, not the current colour, so a model used again does not
        // darken further. Locked, a channel of 0.8 becomes 0.36.
        Color c = unlocked ? baseColor : Color{baseColor.r * grey, baseColor.g * grey, baseColor.b * grey, 1};
        figure->SetColor(c);
    }
    Hightlight();
}

void UIHeroModel::Hightlight() {
    ++highlights_;
    if (Animator* a = animator.get()) a->SetTrigger("hightlight");
    Transform& t = transform();
    TweenSystem& tweens = TweenSystem::Of(world());
    tweens.KillTarget(&t);
    // A hop cut short leaves the model in mid-air, so it is put back on the ground before the next
    // one starts.
    t.SetLocalPosition({0, 0, 0});
    tweens.LocalJump(t, glm::vec3(0), 0.35f, 1, 0.45f);
}

void UIHeroModel::UnHightlight() {
    if (Animator* a = animator.get()) a->SetTrigger("idle");
}

}  // namespace kestrel
