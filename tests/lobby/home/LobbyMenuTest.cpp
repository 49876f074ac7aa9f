// The lobby inside the scene flow: entered when the loading completes, the flow's matchmaking
// button on the home screen, the flow's dialogs shown by the lobby's dialog manager.
#include "LobbyFixture.h"

#include "flow/FlowLinks.h"
#include "flow/LoadingMgr.h"
#include "flow/UIButtonBattle.h"
#include "lobby/framework/DialogManager.h"
#include "lobby/framework/UIManager.h"
#include "lobby/home/LobbyMenu.h"
#include "lobby/home/ScreenHome.h"
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

struct Menu : ::testing::Test, test::LobbyFixture {};

TEST_F(Menu, EntersTheLobbyWhenTheLoadingCompletes) {
    SignIn(Account({1}));
    // The loading manager is built before the menu, so its completion event exists when the lobby
    // is set up.
    LoadingMgr& loading = LoadingMgr::Build(world, "1.0");
    heroTemplates = HeroTemplateConfigs::Load(ContentLoader::DefaultDir());
    // Used in place of the fixture's BuildLobby, so the fixture's lobby member stays unfilled and
    // the manager is fetched from the world's singleton slot. The slot is looked up by UIManager's
    // type, which is what the cast relies on.
    LobbyMenu::Build(world, heroTemplates.heroes);
    auto* manager = static_cast<UIManager*>(world.SingletonSlot(typeid(UIManager)).get());
    ASSERT_NE(manager, nullptr);
    // Building the menu must not enter the lobby: no screen is current until the completion event
    // fires.
    EXPECT_EQ(manager->GetCurrentScreen(), nullptr);
    loading.OnCompleteLoading.Invoke();
    ScreenHome* home = manager->GetScreen<ScreenHome>();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(manager->GetCurrentScreen(), home);
    // The home screen's battle button is the flow's matchmaking button.
    auto* battle = world.FindObjectOfType<UIButtonBattle>();
    ASSERT_NE(battle, nullptr);
    // Compares pointers, so a second button that merely looks alike would fail.
    EXPECT_EQ(home->btnBattle.get(), battle->btnBattle.get());
    EXPECT_NE(UISystem::Of(world).Find("UILobby/Screens/ScreenHome/BattleArea/BtnBattle"), nullptr);
}

TEST_F(Menu, FlowDialogsAreTheLobbysDialogs) {
    // Sends the flow's dialog and toast requests to the lobby's dialog manager. It needs neither
    // an account nor a built lobby.
    LobbyMenu::UseLobbyDialogs(world);
    FlowLinks& links = FlowLinks::Of(world);
    DialogManager& dialogs = DialogManager::Ensure(world);
    int retries = 0, homes = 0;
    // One action is given here, so the dialog takes its one-button form; pressing that button runs
    // the callback and closes the dialog.
    links.ShowDialog({"Authentication Error!", "We were unable to connect to the server.", "Try Again",
                      [&retries] { ++retries; }, "", nullptr});
    EXPECT_TRUE(dialogs.IsShowing());
    EXPECT_FALSE(dialogs.IsTwoButtons());
    EXPECT_EQ(dialogs.Title(), "Authentication Error!");
    EXPECT_EQ(dialogs.AgreeLabel(), "Try Again");
    EXPECT_TRUE(UISystem::Of(world).Press("UIDialog/Dialog/Content/BtnAgree"));
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(dialogs.IsShowing());

    links.ShowDialog({"Connection Error!", "Retry, or go home.", "Retry", [&retries] { ++retries; }, "Home",
                      [&homes] { ++homes; }});
    EXPECT_TRUE(dialogs.IsTwoButtons());
    EXPECT_EQ(dialogs.txtButtonYes->text(), "Retry");
    EXPECT_EQ(dialogs.txtButtonNo->text(), "Home");
    EXPECT_TRUE(dialogs.PressNo());
    EXPECT_EQ(homes, 1);
    // Still 1 from the first dialog: pressing No runs the second callback and leaves the first
    // alone.
    EXPECT_EQ(retries, 1);

    links.ShowToast("Cannot find a match");
    EXPECT_EQ(dialogs.ToastText(), "Cannot find a match");
}

}  // namespace
}  // namespace kestrel
