#pragma once
// The lobby hints after the tutorial battle (steps 5 to 10): each step points at one of the
// home screen's buttons (an arrow over it, the rest dimmed without taking touches), and on the
// screen that button opens at the button that does the step's deed: the league track's first
// claimable reward, the mastery track's, the hero's upgrade. Those steps, and the box's, are
// stored as done only when the backend opened the box, granted the claim or did the upgrade: a
// refused one keeps the hint. The battle button passes on its press; "back" when the home
// screen is current again. The
// last one is the battle button, whose press ends the tutorial.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>

namespace kestrel {

class Button;
class GameObject;
class RectTransform;
class Text;
class World;

class LobbyHints : public Component {
public:
    static constexpr int kSortingOrder = 60;
    static constexpr const char* kCanvas = "UITutorialHints";

    struct Hint {
        int step;
        const char* path;  // UI path of the button pointed at
        const char* text;
        bool byScreen;  // passed when the home screen is current again (no button)
    };
    // The hint of a lobby step (null for steps without one).
    static const Hint* HintOf(int step);

    Ref<RectTransform> arrow;
    Ref<Text> caption;
    Ref<GameObject> dim;

    // Adds the hints to the lobby scene when the stored step has any left.
    static LobbyHints* BuildIfNeeded(World& world);
    static LobbyHints* Of(World& world);

    int Step() const { return step_; }
    // The path of the home screen's button of the current hint (empty: none).
    std::string TargetPath() const;
    // The button the arrow points at now, on the current screen (null: none there).
    Button* Target() const;
    // The hint's home button was found (the lobby is up).
    bool TargetFound() const;
    // While another screen of the lobby is up: the path of its back button, where the hint
    // points first (empty: the home screen is up).
    std::string BackPath() const;

    void Start() override;
    void Update() override;

private:
    // The button lies on the lobby's current screen (or on no screen at all).
    bool OnCurrentScreen(const Button& button) const;
    // The button of the step's deed on the current screen, if that screen has one.
    Button* DeedButton() const;
    // The current screen belongs to the step (its deed is done there).
    bool OnStepScreen() const;
    void Subscribe();
    void Advance();
    void Attach();
    int step_ = 0;
    Ref<Button> target_;   // the home screen's button
    Ref<Button> pointed_;  // where the arrow is now
    int attachedStep_ = -1;
    Ref<Component> boxes_, claims_, upgrades_;  // the screens whose answers are listened to
};

}  // namespace kestrel
