// The training's hints over the battle's own controls: the real buttons are dimmed (half their
// look, no touches) and given back their own state; the gesture sits over the real button.
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "presentation/BattleUIBuilder.h"
#include "presentation/UIBaseSkillButton.h"
#include "tutorial/UIGameSceneTutorial.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace kestrel::test {
namespace {

using Look = TrainingScript::Look;

TEST(TrainingHints, DimTheBattleControlsOwnButtonsAndGiveBackTheirState) {
    World world;
    UISystem::Of(world).SetScreenSize({1280, 720});
    BattleUIBuilder::Build(world);
    UIGameSceneTutorial& view = UIGameSceneTutorial::Build(world);
    world.Step(0.02f);
    UIBaseSkillButton* bomb = view.HudButton(TrainingScript::kBomb);
    ASSERT_NE(bomb, nullptr);
    CanvasGroup* group = bomb->myCanvas.get();
    ASSERT_NE(group, nullptr);
    // The training starts with all four dimmed; the stand-ins give way to the real buttons.
    EXPECT_TRUE(bomb->GuideDimmed());
    EXPECT_FALSE(view.panel->activeSelf());

    bomb->SetUsable(true, 1.0f);  // the bomb is taken while the guide still dims it
    EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_FALSE(group->interactable);

    view.SetButton(TrainingScript::kBomb, Look::Gesture);
    world.Step(0.02f);
    EXPECT_FALSE(bomb->GuideDimmed());
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    EXPECT_TRUE(group->blocksRaycasts);
    EXPECT_TRUE(group->interactable);
    // The gesture over the real bomb button.
    const glm::vec2 at = view.gesture->screenCenter();
    const glm::vec2 button = RectTransform::Of(bomb->gameObject()).screenCenter();
    EXPECT_LT(glm::distance(at, button), 100.0f);  // a fingertip off its centre

    // A button the battle itself greys (its weapon not taken) stays grey when the guide lets go.
    UIBaseSkillButton* gun = view.HudButton(TrainingScript::kLonggun);
    ASSERT_NE(gun, nullptr);
    gun->SetUsable(false, 0.4f);
    view.SetButton(TrainingScript::kLonggun, Look::Dimmed);
    EXPECT_FLOAT_EQ(gun->myCanvas->alpha(), 0.2f);
    view.SetButton(TrainingScript::kLonggun, Look::On);
    EXPECT_FLOAT_EQ(gun->myCanvas->alpha(), 0.4f);
    EXPECT_FALSE(gun->myCanvas->blocksRaycasts);
}

}  // namespace
}  // namespace kestrel::test
