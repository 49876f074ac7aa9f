#pragma once
// A lobby hero model: the hero's figure, tinted grey while the hero is locked, with a short hop
// as its highlight (and the animator trigger "hightlight" when the model has an animator).
// Every lobby screen shows these same models: standing, a model sways slowly from side to side
// so the scene light runs over its faces; a highlight also flashes it brighter for a moment,
// fading back to its tint.
#include "foundation/HeroType.h"
#include "platform/base/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class Animator;
class FigureRenderer;

class UIHeroModel : public Component {
public:
    HeroType heroType = HeroType::None;
    Ref<Animator> animator;
    Ref<FigureRenderer> heroMaterial;
    Color baseColor = Color::White();

    void OnInit(bool unlocked);
    void Hightlight();
    void UnHightlight();
    bool unlocked() const { return unlocked_; }
    int highlights() const { return highlights_; }

    // The idle sway: degrees either side of facing the camera and seconds per swing.
    float swayDegrees = 14.0f;
    float swaySeconds = 3.2f;
    // How much brighter a highlight starts, and how long it takes to fade.
    float flashGain = 0.35f;
    float flashSeconds = 0.6f;

    // The brightness factor on the tint now (1 when no flash is running).
    float flash() const;
    float swayAngle() const;

    void Awake() override;
    void Update() override;

private:
    void ApplyTint();

    bool unlocked_ = true;
    int highlights_ = 0;
    float since_ = 0;      // seconds the model has been standing
    float flashLeft_ = 0;  // seconds of the flash still to run
};

}  // namespace kestrel
