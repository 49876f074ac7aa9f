#pragma once
// The tutorial lobby ("MenuSceneTutorial"): what a new player sees before the account exists.
// By the stored step: 0 the hero choice (its confirm starts the hero training), 1 the training
// again (offline, it was interrupted), 2 the name screen when no name was confirmed yet, then
// the battle hint over the tutorial battle's button. Coming from the training's end screen, it
// waits under that screen until it closes.
#include "foundation/HeroType.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class Button;
class CanvasGroup;
class GameObject;
class Scene;
class Text;
class UIChooseHeroTutorial;
class World;

class UITutorial : public Component {
public:
    static constexpr int kSortingOrder = 12;
    static constexpr const char* kCanvas = "UITutorial";

    Ref<CanvasGroup> canvasGroup;
    Ref<UIChooseHeroTutorial> uiChooseHero;
    Ref<GameObject> objBattleHint;
    Ref<GameObject> objBattleArrow;
    Ref<Button> btnBattle;
    Ref<Text> txtName;
    Ref<Text> txtHero;
    int tutorialStep = -1;
    HeroType currentHeroSelected = HeroType::None;

    // Builds the tutorial lobby into `scene` (the scene builder of "MenuSceneTutorial").
    static UITutorial& Build(World& world, Scene& scene);
    static UITutorial* Of(World& world);

    // Stores the hero, the step 1, and starts the training offline.
    static void HeroTraining(World& world, HeroType hero);
    // The tutorial battle: offline, against bots.
    static void BattleTutorial(World& world);

    bool BattleHintShown() const;

    void Start() override;

private:
    void InstallRecord();
    void WaitForEndScreen();
    void ShowBattleHint();
    void ShowBasicInformation();
};

}  // namespace kestrel
