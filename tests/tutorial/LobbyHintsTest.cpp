// The lobby hints point at the home screen's buttons, and back to the lobby while another
// screen is up: a hidden screen stays active (only transparent), so its buttons must not count.
#include "foundation/TutorialContant.h"
#include "lobby/framework/UIManager.h"
#include "lobby/home/LobbyFixture.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tutorial/LobbyHints.h"
#include "tutorial/TutorialUtils.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

TEST(LobbyHints, PointBackToTheLobbyWhileAnotherScreenHidesTheTarget) {
    LobbyFixture f;
    f.SignIn(LobbyFixture::Account({1}));
    f.BuildLobby();
    f.lobby.manager->EnterLobby();
    TutorialUtils::SaveStep(f.world, TutorialContant::STEP_GET_LEAGUE_REWARD);
    LobbyHints* hints = LobbyHints::BuildIfNeeded(f.world);
    ASSERT_NE(hints, nullptr);
    for (int i = 0; i < 3; ++i) f.world.Step(0.02f);
    ASSERT_TRUE(hints->TargetFound());
    EXPECT_EQ(hints->caption->text(), "Claim your league reward");

    ASSERT_NE(f.lobby.manager->ShowScreen("ScreenShop"), nullptr);
    for (int i = 0; i < 3; ++i) f.world.Step(0.02f);
    EXPECT_EQ(hints->caption->text(), "Back to the lobby");
    EXPECT_EQ(hints->BackPath(), "UILobby/Screens/ScreenShop/BtnBack");
    // The caption above the back button (near the left edge) stays on screen.
    const glm::vec2 centre = RectTransform::Of(hints->caption->gameObject()).screenCenter();
    EXPECT_GE(centre.x - 350 * 1280.0f / 1920.0f, -1.0f);

    f.lobby.manager->ShowScreen("ScreenHome");
    for (int i = 0; i < 3; ++i) f.world.Step(0.02f);
    EXPECT_EQ(hints->caption->text(), "Claim your league reward");
}

}  // namespace
}  // namespace kestrel::test
