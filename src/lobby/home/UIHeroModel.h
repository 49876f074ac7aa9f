#pragma once
// A lobby hero model: the hero's figure, tinted grey while the hero is locked, with a short hop
// as its highlight (and the animator trigger "hightlight" when the model has an animator).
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

    void Awake() override;

private:
    bool unlocked_ = true;
    int highlights_ = 0;
};

}  // namespace kestrel
