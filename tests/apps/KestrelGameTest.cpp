// The window's battles without a window: an offline battle against bots with the real content,
// the keyboard walking the hero through the same controls a player uses, the battle played to
// its end, the result panel, and the next battle from "Play again".
#include "apps/kestrel/KestrelGame.h"

#include "character/PlayerManager.h"
#include "combat/IPrivateSkillBase.h"
#include "combat/PlayerSkill.h"
#include "data/AllCommonSkills.h"
#include "flow/BattleSession.h"
#include "foundation/ContentFiles.h"
#include "foundation/GameDataMgr.h"
#include "foundation/TagContant.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioDevice.h"
#include "platform/base/SettingsStore.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/realtime/RealtimeSystem.h"
#include "platform/ui/UISystem.h"
#include "presentation/BattleResultPanel.h"
#include "presentation/BattleScreens.h"
#include "presentation/DesktopInput.h"
#include "presentation/KillCause.h"
#include "presentation/PlayerGUI.h"
#include "presentation/UIHealthMgr.h"
#include "presentation/UIPrivateSkillButton.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <memory>
#include <optional>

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

// The window's autopilot is the headless pilot with the screens on top: the hero leaves its
// start point and walks the same path as in a battle of the same seed without any screen
// (the controls must not hold it still, and the screens must not draw on the battle's dice).
TEST_F(KestrelGameTest, TheAutopilotWalksTheHeroAsTheHeadlessPilotDoes) {
    auto game = Game(true, 3);
    World bare;
    bare.AddSystem<RealtimeSystem>();
    bare.AddSystem<AudioSystem>(std::make_shared<SilentAudioDevice>());
    bare.AddService<SettingsStore>();
    BattleOptions options;
    options.seed = game->seed();
    options.bots = 3;
    options.hero = HeroType::Jenny;
    options.startPhase = 2;
    options.pilot = true;
    options.maxBattleSeconds = 1e9f;
    BattleSession headless(bare, Content(), options, 0);
    ASSERT_TRUE(headless.EnterOffline());

    auto localHero = [](World& world) -> PlayerManager* {
        for (GameObject* object : world.FindGameObjectsWithTag(TagContant::PLAYER))
            if (auto* hero = object->GetComponent<PlayerManager>(); hero && hero->IsMineNotBot()) return hero;
        return nullptr;
    };
    std::optional<glm::vec3> start;
    float farthest = 0;
    for (int frame = 0; frame < int(25.0f / kFrame); ++frame) {
        game->Step(kFrame);
        bare.Step(kFrame);
        headless.AfterFrame();
        PlayerManager* windowHero = localHero(game->world());
        PlayerManager* headlessHero = localHero(bare);
        if (!windowHero || !headlessHero) continue;
        const glm::vec3 at = windowHero->transform().position();
        if (!start) start = at;
        farthest = std::max(farthest, glm::distance(*start, at));
        ASSERT_LT(glm::distance(at, headlessHero->transform().position()), 1e-4f)
            << "the paths part at " << frame * kFrame << " s";
    }
    ASSERT_TRUE(start.has_value());
    EXPECT_GT(farthest, 10.0f) << "the autopilot stood near its start point";
}

// The kill feed's picture of how a killer fought: its own skill until it holds a weapon, then
// that weapon at the grade it carries.
TEST_F(KestrelGameTest, TheKillFeedShowsTheKillersWeaponOrSkill) {
    auto game = Game(false, 2);
    ASSERT_TRUE(StepUntil(*game, 30, [&] { return game->session().IsPlaying(); }));
    PlayerManager* hero = game->screens()->LocalHero();
    ASSERT_NE(hero, nullptr);
    auto* skills = hero->gameObject().GetComponent<PlayerSkill>();
    ASSERT_NE(skills, nullptr);
    ASSERT_NE(skills->PrivateSkillHandler(), nullptr);
    EXPECT_EQ(KillCause::IconOf(*hero), skills->PrivateSkillHandler()->GetSkillIcon().key);

    hero->SetActiveSkill(CommonSkillType::longGun, CommonSkillLevel::silver);
    game->Step(kFrame);
    auto* data = game->world().FindObjectOfType<GameDataMgr>(true);
    ASSERT_TRUE(data && data->commonSkills);
    auto record =
        data->commonSkills->GetCommonSkillData(HeroType::Jenny)->GetRecord(CommonSkillType::longGun);
    ASSERT_NE(record, nullptr);
    const std::string icon = record->GetSpriteIcon(static_cast<std::uint8_t>(CommonSkillLevel::silver)).key;
    EXPECT_FALSE(icon.empty());
    EXPECT_EQ(KillCause::IconOf(*hero), icon);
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
