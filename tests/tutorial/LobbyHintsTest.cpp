// The lobby hints point at the home screen's buttons, and back to the lobby while another
// screen is up: a hidden screen stays active (only transparent), so its buttons must not count.
// On the screens of the claims and the upgrade they point at the button of the deed, and pass
// only when the backend granted it.
#include "character/HeroTemplateConfigs.h"
#include "data/HeroesDataConfig.h"
#include "flow/FlowUI.h"
#include "foundation/TutorialContant.h"
#include "gameserver/FakeBackendClient.h"
#include "gameserver/GSProgressionMgrAPI.h"
#include "lobby/framework/UIManager.h"
#include "lobby/heroes/HeroScreens.h"
#include "lobby/home/LobbyBuilder.h"
#include "lobby/home/LobbyFixture.h"
#include "lobby/settings/PopupSettings.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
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
    EXPECT_TRUE(hints->arrow->gameObject().activeSelf());

    // A popup over the lobby covers the button: the hint waits under it and comes back after.
    AddSettingsPopups(*f.lobby.manager);
    ASSERT_NE(f.lobby.manager->ShowPopup<PopupComingSoon>(), nullptr);
    for (int i = 0; i < 3; ++i) f.world.Step(0.02f);
    EXPECT_FALSE(hints->arrow->gameObject().activeSelf());
    f.lobby.manager->HidePopup<PopupComingSoon>();
    for (int i = 0; i < 30; ++i) f.world.Step(0.02f);
    EXPECT_TRUE(hints->arrow->gameObject().activeSelf());
}

}  // namespace
}  // namespace kestrel::test

namespace kestrel::test {
namespace {

// A new account just after the tutorial battle: Jenny owned with cards enough for her first
// upgrade, league point 1 and her mastery point 1 reached and not claimed, a hand-answered backend.
struct DeedHints : ::testing::Test {
    LobbyFixture f;
    LobbyHints* hints = nullptr;

    void SetUp() override {
        f.Backend();
        f.world.CreateObject("GSProgressionMgrAPI").AddComponent<GSProgressionMgrAPI>();
        GSAuthenticateData account = LobbyFixture::Account({2}, 500, 30, 12);
        account.heroesData[0].heroCard = 15;
        account.heroesData[0].heroLevel = 1;
        account.heroesData[0].trophies = 12;
        account.leaguesData = {{0, 0}};
        account.heroesLeague = {{2, {{0, 0}}}};
        f.SignIn(account);
        for (const auto& model : f.mirror->heroesData->heroesData)
            if (model->statsOfHero) model->SetGsStatsConfig(model->statsOfHero);
        f.heroTemplates = HeroTemplateConfigs::Load(ContentLoader::DefaultDir());
        LobbyOptions options;
        HeroScreens::Configure(options);
        f.lobby = LobbyBuilder::Build(f.world, f.heroTemplates.heroes, options);
        f.lobby.manager->EnterLobby();
        TutorialUtils::SaveStep(f.world, TutorialContant::STEP_GET_LEAGUE_REWARD);
        hints = LobbyHints::BuildIfNeeded(f.world);
        f.Frames(0.1f);
    }

    // Presses what the arrow points at, as a finger does; false when it points at nothing.
    bool PressHint() {
        Button* target = hints->Target();
        if (!target) return false;
        const bool tapped = flowui::Tap(f.world, target->gameObject());
        f.Frames(0.1f);
        return tapped;
    }
    std::string Current() const { return f.lobby.manager->GetCurrentScreen()->GetScreenType(); }
    int Step() { return TutorialUtils::GetTutorialStep(f.world); }
    // Answers the last backend call and lets the answer arrive.
    void AnswerLast(nlohmann::json response) {
        f.Backend().Answer(FakeBackendClient::Response(std::move(response)));
        f.Frames(0.1f);
    }
    std::string LastKey() const { return f.backend->calls.empty() ? "" : f.backend->last().key; }
};

// Each claim step: the way there, a refused answer that keeps the hint on the same button, then
// the granted one that moves on.
TEST_F(DeedHints, TrackStepsPassOnlyOnAGrantedClaimAndTheUpgradeOnlyWhenItIsDone) {
    ASSERT_EQ(hints->Target()->gameObject().name, "BtnProgression");
    ASSERT_TRUE(PressHint());
    ASSERT_EQ(Current(), "ScreenProgression");
    EXPECT_EQ(Step(), TutorialContant::STEP_GET_LEAGUE_REWARD);  // opening the screen is not the deed
    struct Claim {
        int step;
        const char* request;
    };
    for (const Claim& c : {Claim{TutorialContant::STEP_GET_LEAGUE_REWARD, "GET_REWARD_OF_LEAGUES"},
                           Claim{TutorialContant::STEP_GET_MASTERY_REWARD, "GET_REWARD_LEAGUE_OF_HERO"}}) {
        SCOPED_TRACE(c.request);
        if (c.step == TutorialContant::STEP_GET_MASTERY_REWARD) {
            // The mastery tab first.
            ASSERT_NE(hints->Target(), nullptr);
            EXPECT_EQ(hints->Target()->gameObject().name, "BtnMastery");
            ASSERT_TRUE(PressHint());
        }
        Button* reward = hints->Target();
        ASSERT_NE(reward, nullptr);
        EXPECT_EQ(reward->gameObject().name, "BtnReward");
        ASSERT_TRUE(PressHint());
        ASSERT_EQ(LastKey(), c.request);
        AnswerLast({{"statusCode", 500}});
        EXPECT_EQ(Step(), c.step);
        EXPECT_EQ(hints->Target(), reward);  // the hint stays on the reward
        ASSERT_TRUE(PressHint());
        ASSERT_EQ(LastKey(), c.request);
        AnswerLast({{"statusCode", 200}, {"content", {{"rewardTypeId", 1}, {"rewardValue", 40}}}});
        EXPECT_EQ(Step(), c.step + 1);
    }

    // The upgrade: back to the lobby, the hero screen, its upgrade button.
    ASSERT_NE(hints->Target(), nullptr);
    EXPECT_EQ(hints->Target()->gameObject().name, "BtnBack");
    ASSERT_TRUE(PressHint());
    ASSERT_EQ(Current(), "ScreenHome");
    ASSERT_TRUE(PressHint());
    ASSERT_EQ(Current(), "ScreenCharacter");
    Button* upgrade = hints->Target();
    ASSERT_NE(upgrade, nullptr);
    ASSERT_TRUE(PressHint());
    ASSERT_EQ(LastKey(), "UPGRADE_HERO");
    AnswerLast({{"statusCode", 500}});
    EXPECT_EQ(Step(), TutorialContant::STEP_UPGRADE_HERO);
    EXPECT_EQ(hints->Target(), upgrade);
    ASSERT_TRUE(PressHint());
    ASSERT_EQ(LastKey(), "UPGRADE_HERO");
    GSUserData user = *f.mirror->UserData();
    user.coin -= 20;
    AnswerLast({{"statusCode", 200},
                {"playerData", nlohmann::json(user)},
                {"heroData", {{"index", 2}, {"heroLevel", 2}, {"heroCard", 5}, {"trophies", 12}}}});
    EXPECT_EQ(Step(), TutorialContant::STEP_UPGRADE_HERO_BACK);
    // Back to the lobby, then the battle button.
    ASSERT_TRUE(PressHint());
    EXPECT_EQ(Current(), "ScreenHome");
    EXPECT_EQ(Step(), TutorialContant::STEP_BATTLE_2);
}

}  // namespace
}  // namespace kestrel::test
