// The window's battles without a window: an offline battle against bots with the real content,
// the keyboard walking the hero through the same controls a player uses, the battle played to
// its end, the result panel, and the next battle from "Play again".
#include "apps/kestrel/KestrelGame.h"

#include "character/PlayerManager.h"
#include "flow/BattleSession.h"
#include "foundation/ContentFiles.h"
#include "platform/audio/SilentAudioDevice.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/UISystem.h"
#include "presentation/BattleResultPanel.h"
#include "presentation/BattleScreens.h"
#include "presentation/DesktopInput.h"
#include "presentation/PlayerGUI.h"
#include "presentation/UIHealthMgr.h"
#include "presentation/UIPrivateSkillButton.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <memory>

namespace kestrel::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class KestrelGameTest : public ::testing::Test {
protected:
    static std::shared_ptr<const BattleContent> Content() {
        static auto content = BattleContent::Load(ContentFiles::ResolveDir());
        return content;
    }

    std::unique_ptr<KestrelGame> Game(bool autopilot, int bots) {
        GameOptions options;
        options.bots = bots;
        options.hero = HeroType::Jenny;
        options.seed = 21;
        options.startPhase = 2;
        options.autopilot = autopilot;
        auto game = std::make_unique<KestrelGame>(Content(), options, std::make_shared<SilentAudioDevice>(),
                                                  glm::ivec2(1280, 720));
        game->StartBattle();
        return game;
    }

    // Steps until `done` or `seconds` of game time pass; false when time ran out.
    static bool StepUntil(KestrelGame& game, float seconds, const std::function<bool()>& done) {
        for (float t = 0; t < seconds; t += kFrame) {
            if (done()) return true;
            game.Step(kFrame);
        }
        return done();
    }
};

TEST_F(KestrelGameTest, TheLocalHeroIsBoundWalksAndUsesItsSkillFromTheKeyboard) {
    auto game = Game(false, 2);
    ASSERT_TRUE(StepUntil(*game, 30, [&] { return game->session().IsPlaying(); }));
    ASSERT_TRUE(
        StepUntil(*game, 5, [&] { return game->session().BattleTime() > 2.5f; }));  // camera landed, input on
    BattleScreens* screens = game->screens();
    ASSERT_NE(screens, nullptr);
    PlayerManager* hero = screens->LocalHero();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->GetHeroType(), HeroType::Jenny);
    EXPECT_NE(hero->gameObject().GetComponent<PlayerGUI>(), nullptr);
    EXPECT_NE(UIHealthMgr::HealthOf(*hero), nullptr);

    const glm::vec3 start = hero->transform().position();
    game->desktop()->KeyDown("D");
    StepUntil(*game, 1.0f, [] { return false; });
    game->desktop()->KeyUp("D");
    const glm::vec3 moved = hero->transform().position() - start;
    EXPECT_GT(moved.x, 1.0f) << "walked " << moved.x << ", " << moved.z;
    EXPECT_LT(std::abs(moved.z), 0.5f);

    // Holding 4 aims the hero's skill toward the cursor; letting go uses it and starts its cooldown.
    auto* skill = game->world().FindObjectOfType<UIPrivateSkillButton>();
    ASSERT_NE(skill, nullptr);
    ASSERT_TRUE(skill->CanUseSkill());
    game->desktop()->MouseMove({900, 500});
    game->desktop()->KeyDown("4");
    StepUntil(*game, 0.3f, [] { return false; });
    EXPECT_TRUE(game->desktop()->IsAiming());
    game->desktop()->KeyUp("4");
    game->Step(kFrame);
    EXPECT_FALSE(game->desktop()->IsAiming());
    EXPECT_GT(skill->TimeCountDown(), 0.0f);
}

TEST_F(KestrelGameTest, ABattleEndsOnTheResultPanelAndPlayAgainStartsTheNext) {
    auto game = Game(true, 2);
    ASSERT_TRUE(StepUntil(*game, 600, [&] {
        BattleScreens* s = game->screens();
        return s && s->result && s->result->IsShown();
    })) << "no result after 600 s";
    BattleResultPanel& panel = *game->screens()->result;
    const std::string title = panel.Title();
    EXPECT_TRUE(title == "Victory!" || title == "Defeat") << title;
    const std::uint64_t firstSeed = game->seed();

    EXPECT_TRUE(UISystem::Of(game->world()).Press("UIResult/Panel/BtnPlayAgain"));
    game->Step(kFrame);
    EXPECT_EQ(game->battlesStarted(), 2);
    EXPECT_NE(game->seed(), firstSeed);
    ASSERT_TRUE(StepUntil(*game, 30, [&] { return game->session().IsPlaying(); }));
    ASSERT_NE(game->screens(), nullptr);
    EXPECT_FALSE(game->screens()->result->IsShown());
    EXPECT_NE(game->screens()->LocalHero(), nullptr);
    EXPECT_FALSE(game->quitRequested());

    ASSERT_TRUE(StepUntil(*game, 600, [&] { return game->screens()->result->IsShown(); }));
    EXPECT_TRUE(UISystem::Of(game->world()).Press("UIResult/Panel/BtnQuit"));
    EXPECT_TRUE(game->quitRequested());
}

}  // namespace
}  // namespace kestrel::test
