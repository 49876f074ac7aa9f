#pragma once
// The training's hints over the battle: an arrow bobbing over the item to take, a way-point
// pointer turned from the hero to it, a gesture pulsing over the button to press, the four
// action buttons dimmed (half opacity, no touches) or lit, and a dimming background.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "tutorial/TrainingScript.h"

#include <array>

namespace kestrel {

class CanvasGroup;
class GameObject;
class RectTransform;
class UIBaseSkillButton;
class World;

class UIGameSceneTutorial : public Component {
public:
    static constexpr int kSortingOrder = 80;
    static constexpr float kDimmed = 0.5f;
    float deltaDegree = -90.0f;

    Ref<RectTransform> arrow;
    Ref<RectTransform> arrowImage;
    Ref<RectTransform> pointer;
    Ref<GameObject> background;
    Ref<RectTransform> gesture;
    std::array<Ref<CanvasGroup>, 4> buttons;
    Ref<GameObject> arrowTarget;
    Ref<GameObject> arrowOwner;
    Ref<GameObject> panel;  // stand-ins for the four buttons where the battle's controls are not up

    static UIGameSceneTutorial& Build(World& world);

    // The item to point at (null: arrow and pointer hidden).
    void PointAt(GameObject* target);
    void SetButton(int button, TrainingScript::Look look);
    void SetBackground(bool on);
    TrainingScript::Look ButtonLook(int button) const { return looks_[static_cast<std::size_t>(button)]; }
    bool BackgroundShown() const;
    bool ArrowShown() const;

    void Start() override;
    void LateUpdate() override;

    // The battle controls' own button (0 bomb .. 3 skill), null when they are not up.
    UIBaseSkillButton* HudButton(int button) const;

private:
    void PlaceGesture();
    std::array<TrainingScript::Look, 4> looks_{};
};

}  // namespace kestrel
