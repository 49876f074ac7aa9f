#pragma once
// The lobby hints after the tutorial battle (steps 5 to 10): each step points at one of the
// home screen's buttons (an arrow over it, the rest dimmed without taking touches); pressing it
// stores the next step. The last one is the battle button, whose press ends the tutorial.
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
    // The path of the button the current hint points at (empty: none yet).
    std::string TargetPath() const;
    bool TargetFound() const;
    // While another screen of the lobby is up: the path of its back button, where the hint
    // points first (empty: the home screen is up).
    std::string BackPath() const;

    void Start() override;
    void Update() override;

private:
    // The button lies on the lobby's current screen (or on no screen at all).
    bool OnCurrentScreen(const Button& button) const;
    void Advance();
    void Attach();
    int step_ = 0;
    Ref<Button> target_;
    int attachedStep_ = -1;
};

}  // namespace kestrel
