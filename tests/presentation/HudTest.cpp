/*
 * Checks what the battle screen tells the player: room and clock texts, the notification feed,
 * health bars, rank rewards, the intro, the waiting panel, floating numbers and the zone warning.
 * The formatting tests call static functions and need no world. The others use the built UI,
 * trigger a change through a component or a CharacterLinks event, step time and read the widgets.
 * Many expectations depend on where the stepped time falls within an animation, so the waits and
 * the durations of the widgets have to be changed together.
 */
#include "PresentationFixture.h"

#include "character/CharacterLinks.h"
#include "data/RewardBattleConfig.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "presentation/CameraFollow.h"
#include "presentation/NotifyKiller.h"
#include "presentation/NotifyTextOnly.h"
#include "presentation/RoomInfoText.h"
#include "presentation/UIGameHud.h"
#include "presentation/UIGameMgr.h"
#include "presentation/UIGameNotify.h"
#include "presentation/UIGetReady.h"
#include "presentation/UIHealth.h"
#include "presentation/UINotifyItem.h"
#include "presentation/UITextDamage.h"

#include <algorithm>
#include <string>

namespace kestrel::test {
namespace {

TEST(RoomInfoText, NameAndSeatsInYellow) {
    EXPECT_EQ(RoomInfoText::Format({"r-17", 3, 15}),
              "#RoomId: <color=#FFEC00>r-17</color>\n#Player: <color=#FFEC00>3</color>/15");
    // The braces must come through unchanged, and an empty room of size zero still gives a full
    // text.
    EXPECT_EQ(RoomInfoText::Format({"{0}", 0, 0}),
              "#RoomId: <color=#FFEC00>{0}</color>\n#Player: <color=#FFEC00>0</color>/0")
        << "a name is text, not a format";
}

TEST(PlayClockFormat, ShowsWholeElapsedSeconds) {
    struct Case {
        float seconds;
        const char* shown;
    };
    // Fractions are cut off, not rounded: 59.99 still shows 00:59, and 125.5 gives 2 minutes and 5
    // seconds. A negative time shows as zero.
    const Case cases[] = {{0, "00:00"},      {59.5f, "00:59"},  {59.7f, "00:59"},
                          {59.99f, "00:59"}, {60.0f, "01:00"},  {61.2f, "01:01"},
                          {124.5f, "02:04"}, {125.5f, "02:05"}, {-3, "00:00"}};
    for (const Case& c : cases) EXPECT_EQ(UIGameMgr::FormatPlayTime(c.seconds), c.shown) << c.seconds;
}

class HudTest : public BattleScreen {
protected:
    // Collects the text of each visible notification. Kill notices become "killer>dier", so both
    // kinds can be compared as plain strings.
    std::vector<std::string> ShownTexts() {
        std::vector<std::string> shown;
        for (auto& item : ui.notify->objItems) {
            UINotifyItem* widget = item.get();
            // Widgets are reused, so an inactive one may still hold the text of an earlier notice.
            if (!widget->gameObject().activeSelf()) continue;
            // The first entry of notifyObjs is the kill layout. When it is off, the widget shows a
            // plain text instead.
            shown.push_back(widget->notifyObjs[0]->activeSelf()
                                ? widget->txtKiller->text() + ">" + widget->txtDier->text()
                                : widget->txtNotifyContent->text());
        }
        // Sorted because which widget shows which notice depends on reuse. The expected lists
        // below are in alphabetical order for this reason.
        std::sort(shown.begin(), shown.end());
        return shown;
    }
};

TEST_F(HudTest, ThreeNotificationsShowTwoAndTheThirdWhenTheFirstCloses) {
    ui.notify->PushNotify(std::make_shared<NotifyKiller>("Ann", "Bob"));
    ui.notify->PushNotify(std::make_shared<NotifyTextOnly>("Cid take <color=#61FF00>hp</color>"));
    ui.notify->PushNotify(std::make_shared<NotifyTextOnly>("Dee take <color=#61FF00>mischief</color>"));
    Frames(1);
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"Ann>Bob", "Cid take <color=#61FF00>hp</color>"}));
    Seconds(1.9f);
    // About 1.92 s have passed, so the kill notice is still up and the third one is waiting.
    EXPECT_EQ(ui.notify->queueNotifies.size(), 1u);  // the kill shows for 2 s, then closes in 0.12 s
    // This brings the time to about 2.22 s, past the 2.12 s at which the kill notice has closed.
    // The plain text notice is still there, so it stays longer than a kill.
    Seconds(0.3f);
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"Cid take <color=#61FF00>hp</color>",
                                                      "Dee take <color=#61FF00>mischief</color>"}));
    EXPECT_TRUE(ui.notify->queueNotifies.empty());
    Seconds(4);
    EXPECT_EQ(ui.notify->ShownCount(), 0);
    // Both widgets are back in the pool, ready for the next notices.
    EXPECT_EQ(ui.notify->queueItems.size(), 2u);
}

TEST_F(HudTest, NamesInTheKillFeedAndOverTheHeroesDrawAsTyped) {
    const std::string typed = "<color=#FF0000>Ann</color>";
    // The second name looks like an escaped character. It must stay as it is, so names are neither
    // read as markup nor unescaped.
    ui.notify->PushNotify(std::make_shared<NotifyKiller>(typed, "Bob&lt;"));
    Frames(1);
    UINotifyItem* shown = nullptr;
    for (auto& item : ui.notify->objItems)
        if (item->gameObject().activeSelf()) shown = item.get();
    ASSERT_NE(shown, nullptr);
    // The plain text is what remains once markup is taken out, so it equals the typed name only if
    // the tags were treated as ordinary letters.
    EXPECT_EQ(shown->txtKiller->plainText(), typed);
    EXPECT_EQ(shown->txtDier->plainText(), "Bob&lt;");

    PlayerManager& hero = BuildHero(world, HeroType::Jenny);
    hero.OnInitiate(RealtimeSystem::Of(world).client().AllocateViewId(), 900);
    // Set before the bar is created, so the bar has the name from the start.
    hero.info.displayName = typed;
    UIHealth* bar = ui.healthMgr->InstantiateHealth(hero);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->txtDisplayName->plainText(), typed);
    // One run without a tag means that no part of the name was styled as markup.
    ASSERT_EQ(bar->txtDisplayName->runs().size(), 1u);
    EXPECT_FALSE(bar->txtDisplayName->runs()[0].tagged);
}

TEST_F(HudTest, HealthBarDividersPerThreeHundredAndHealthNeverBelowZero) {
    struct Case {
        std::int32_t health;
        int lines;
    };
    // One divider for each full 300 points: 1000 gives 3, 299 gives none, and 900 gives 3, so a
    // line at the very end of the bar counts too.
    for (const Case& c : {Case{1000, 3}, Case{299, 0}, Case{300, 1}, Case{900, 3}}) {
        PlayerManager& hero = BuildHero(world, HeroType::Jenny);
        hero.OnInitiate(RealtimeSystem::Of(world).client().AllocateViewId(), c.health);
        UIHealth* bar = ui.healthMgr->InstantiateHealth(hero);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->maxHp, c.health);
        EXPECT_EQ(bar->DividerCount(), c.lines) << c.health;
        EXPECT_EQ(bar->linesParent->transform().childCount(), c.lines) << c.health;
    }
    PlayerManager& hero = LocalHero();
    UIHealth& bar = *UIHealthMgr::HealthOf(hero);
    // The value is clamped at zero before it is stored, so the number, the label and the fill all
    // agree.
    bar.UpdateHealthUI(-50);
    EXPECT_EQ(bar.currentHp, 0);
    EXPECT_EQ(bar.txtHealth->text(), "0");
    EXPECT_EQ(bar.imgFillHp->fillAmount(), 0.0f);
    EXPECT_EQ(bar.imgFillHpAfter->fillAmount(), 1.0f);  // the trailing fill waits 0.35 s, then drains
    Seconds(0.3f);
    EXPECT_EQ(bar.imgFillHpAfter->fillAmount(), 1.0f);
    // 0.8 s in total, past the 0.35 s delay, so the trailing fill has begun to drain.
    Seconds(0.5f);
    EXPECT_LT(bar.imgFillHpAfter->fillAmount(), 1.0f);
}

TEST_F(HudTest, BarsInACrowdShowTheirHealthApartAndTheLocalHerosInFull) {
    PlayerManager& mine = LocalHero();
    ui.healthMgr->SetVisible(true);
    ui.camera->SetTarget(mine.transform());
    ui.camera->OnGameStartHandle(true);
    // Lets the camera's opening move run out first, so the bars are compared under a settled view.
    Seconds(CameraFollow::TIME_FIELD + 0.1f);
    // Fourteen heroes on the local one's spot, as at a battle's start.
    std::vector<PlayerManager*> crowd;
    for (int k = 0; k < 14; ++k) {
        // Only four different spots, 0 to 0.3 units from the local hero, so several heroes stand
        // in exactly the same place and their bars would cover each other.
        PlayerManager& other =
            BuildHero(world, HeroType::Jenny, mine.GetPosition() + glm::vec3(0.1f * float(k % 4), 0, 0));
        other.botId = k + 1;
        other.OnInitiate(RealtimeSystem::Of(world).client().AllocateViewId(), 900);
        ui.healthMgr->InstantiateHealth(other);
        crowd.push_back(&other);
    }
    // Nine units away, as a control: a bar with room around it must not be shrunk just because a
    // crowd exists elsewhere.
    PlayerManager& alone = BuildHero(world, HeroType::Jenny, mine.GetPosition() + glm::vec3(9, 0, 0));
    alone.botId = 99;
    alone.OnInitiate(RealtimeSystem::Of(world).client().AllocateViewId(), 900);
    ui.healthMgr->InstantiateHealth(alone);
    Frames(1);

    UIHealth& mineBar = *UIHealthMgr::HealthOf(mine);
    EXPECT_FALSE(mineBar.Crowded());
    EXPECT_TRUE(mineBar.txtDisplayName->gameObject().activeInHierarchy());
    EXPECT_EQ(mineBar.nudge, glm::vec2(0.0f));
    EXPECT_FALSE(UIHealthMgr::HealthOf(alone)->Crowded()) << "a bar clear of the others shows in full";
    // The crowd's bars show only their health, each moved to a place of its own near its hero: the
    // smaller bars overlap neither one another nor the local hero's bar and name.
    struct Rect {
        glm::vec2 min, max;
    };
    const float s = ui.healthMgr->scale;
    // The local hero's box goes first in the list, so the pair check below covers it as well. It
    // reaches 55 up but only 23 down, because the name above the bar must stay clear too.
    std::vector<Rect> shown{
        {mineBar.anchorPosition + glm::vec2(-107, -23) * s, mineBar.anchorPosition + glm::vec2(107, 55) * s}};
    // Half the size of a crowded bar. It is the same in both directions, since these bars hide
    // their names.
    const glm::vec2 half = glm::vec2(107, 23) * s * UIHealth::kCrowdedScale;
    for (PlayerManager* other : crowd) {
        UIHealth& bar = *UIHealthMgr::HealthOf(*other);
        EXPECT_TRUE(bar.Crowded());
        EXPECT_FALSE(bar.txtDisplayName->gameObject().activeInHierarchy());
        EXPECT_FALSE(bar.linesParent->gameObject().activeInHierarchy());
        EXPECT_TRUE(bar.imgFillHp->gameObject().activeInHierarchy());
        const glm::vec2 at = bar.anchorPosition + bar.nudge;
        // Checks that the reported nudge is really where the bar is drawn, because the overlap
        // check below is worked out from it.
        EXPECT_NEAR(glm::distance(bar.healthBar->anchoredPosition(), at), 0.0f, 1e-3f);
        // 2 x half.y is the height of one small bar, so the vertical limit is kMaxCrowdNudge bar
        // heights. Sideways a bar may move by one width plus the gap.
        EXPECT_LE(std::fabs(bar.nudge.y), 2 * half.y * UIHealthMgr::kMaxCrowdNudge + 1e-3f)
            << "near its hero";
        EXPECT_LE(std::fabs(bar.nudge.x), 2 * half.x + UIHealthMgr::kCrowdGap + 1e-3f) << "near its hero";
        shown.push_back({at - half, at + half});
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t k = i + 1; k < shown.size(); ++k) {
            const Rect &a = shown[i], &b = shown[k];
            // Two boxes are apart if a gap separates them on at least one axis. The small margin
            // lets edges touch.
            const bool apart = a.max.x <= b.min.x + 1e-3f || b.max.x <= a.min.x + 1e-3f ||
                               a.max.y <= b.min.y + 1e-3f || b.max.y <= a.min.y + 1e-3f;
            EXPECT_TRUE(apart) << "bars " << i << " and " << k << " overlap";
        }

    // Apart again, every bar is whole and where its hero is.
    for (std::size_t k = 0; k < crowd.size(); ++k)
        crowd[k]->transform().SetPosition(mine.GetPosition() + glm::vec3(-12.0f + 6.0f * float(k), 0, 8));
    // The heroes now stand 6 units apart, from 12 to the left up to 66 to the right. A single
    // frame must undo the nudge and the shrinking.
    Frames(1);
    for (PlayerManager* other : crowd) {
        UIHealth& bar = *UIHealthMgr::HealthOf(*other);
        EXPECT_FALSE(bar.Crowded());
        EXPECT_TRUE(bar.txtDisplayName->gameObject().activeInHierarchy());
        EXPECT_EQ(bar.nudge, glm::vec2(0.0f));
        // Back at the full scale, without the crowded factor.
        EXPECT_NEAR(bar.transform().localScale().x, ui.healthMgr->scale, 1e-5f);
    }
}

// A missing template must give a null result and leave no bar registered for the hero, so callers
// of InstantiateHealth and HealthOf have to be ready for null.
TEST_F(HudTest, MissingBarTemplateGivesNoBar) {
    PlayerManager& hero = BuildHero(world, HeroType::Tom);
    hero.OnInitiate(RealtimeSystem::Of(world).client().AllocateViewId(), -1);
    ui.healthMgr->healthTemplate = nullptr;
    LogCapture capture;
    EXPECT_EQ(ui.healthMgr->InstantiateHealth(hero), nullptr);
    EXPECT_EQ(UIHealthMgr::HealthOf(hero), nullptr);
}

TEST_F(HudTest, RankShowsTheTrophiesAndStarsItWouldEarn) {
    auto rewards = std::make_shared<RewardBattleConfig>();
    rewards->rewardCurrent.trophiesByRank = {12, 9, 6, 3};
    rewards->starByRank = {{3, 2}, {1, 4}};
    ui.hud->rewardBattleConfig = rewards;
    for (int rank : {1, 3, 4}) {
        ui.hud->OnRankChange(rank);
        // The expected values come from the configuration itself, so this checks that the HUD
        // shows what GetReward returns, not the reward table.
        RewardBattleConfig::Reward expected = rewards->GetReward(rank);
        EXPECT_EQ(ui.hud->txtRank->text(), std::to_string(rank));
        EXPECT_EQ(ui.hud->txtTrophies->text(), std::to_string(expected.trophies));
        int white = 0;
        // All the star images stay in place, and an unearned one is fully transparent. Counting
        // those with some alpha gives the stars shown.
        for (auto& star : ui.hud->starArrayImg) white += star->color().a > 0 ? 1 : 0;
        EXPECT_EQ(white, expected.star) << rank;
    }
    // Without a configuration: logged, 0 trophies and no stars.
    ui.hud->rewardBattleConfig.reset();
    LogCapture capture;
    // The HUD still holds the values of rank 4 from the loop, so this call has to overwrite them.
    ui.hud->OnRankChange(2);
    EXPECT_EQ(ui.hud->txtTrophies->text(), "0");
    for (auto& star : ui.hud->starArrayImg) EXPECT_EQ(star->color().a, 0.0f);
}

TEST_F(HudTest, IntroScalesTheBattleGroupThenShowsTheHud) {
    Frames(1);
    EXPECT_FALSE(ui.hud->Visible());  // hidden from the scene's start
    ui.hud->OnFollowedTarget();
    Seconds(0.2f);
    // After 0.2 s the battle group has reached full size, but the HUD has to wait until the intro
    // is over.
    EXPECT_NEAR(ui.hud->groupBattleUI->transform().localScale().x, 1.0f, 1e-4f);
    EXPECT_FALSE(ui.hud->Visible());
    Seconds(0.7f);
    EXPECT_TRUE(ui.hud->Visible());
    // At 0.9 s the group is scaled down to nothing, so it no longer covers the HUD that has just
    // appeared.
    EXPECT_EQ(ui.hud->groupBattleUI->transform().localScale().x, 0.0f);
}

TEST_F(HudTest, WaitingPanelCountsToThirtySeconds) {
    UIGetReady* panel = ui.gameMgr->uiGetReady.get();
    ASSERT_NE(panel, nullptr);
    Seconds(3.01f);
    EXPECT_EQ(panel->txtStartIn->text(), "<color=#ACFF00>00:03</color>");
    Seconds(40);
    // About 43 s have passed, yet the count stays at 30.
    EXPECT_EQ(panel->txtStartIn->text(), "<color=#ACFF00>00:30</color>");
}

TEST_F(HudTest, DamageAndHealingNumbersFloatAndReturnToThePool) {
    PlayerManager& hero = LocalHero();
    CharacterLinks::Of(world).OnDamageNumber.Invoke(hero, -50);
    CharacterLinks::Of(world).OnHealNumber.Invoke(hero, 200);
    Frames(1);
    ASSERT_EQ(ui.textDamage->ShownCount(), 2);
    // The pool fills in the order of the events, so the damage is at index 0 and the healing at
    // index 1. Damage keeps its minus sign, and healing has no plus.
    EXPECT_EQ(ui.textDamage->pool[0]->text(), "-50");
    EXPECT_EQ(ui.textDamage->pool[0]->color().r, ui.textDamage->redTextColor.r);
    EXPECT_EQ(ui.textDamage->pool[1]->text(), "200");
    EXPECT_EQ(ui.textDamage->pool[1]->color().g, ui.textDamage->greenTextColor.g);
    // Long enough for both numbers to float away and be returned.
    Seconds(1.6f);
    EXPECT_EQ(ui.textDamage->ShownCount(), 0);
    ui.textDamage->ReceiveDamage(7, hero.GetPosition());
    EXPECT_EQ(ui.textDamage->pool.size(), 2u);  // a returned text is used again
}

TEST_F(HudTest, ZoneWarningFlashesThreeTimesThenClears) {
    PlayerManager& hero = LocalHero();
    Image& overlay = *ui.notify->imgWarmingBlood.get();
    // The overlay must not take touches, or it would block the controls beneath it.
    EXPECT_FALSE(overlay.raycastTarget);
    CharacterLinks::Of(world).OnZoneWarning.Invoke(hero);
    // One flash takes 0.4 s: 0.2 s to full and 0.2 s back to clear. Three flashes need 1.2 s, and
    // the waits add up to 1.4 s.
    Seconds(0.2f);
    EXPECT_NEAR(overlay.color().a, 1.0f, 0.05f);
    Seconds(0.2f);
    EXPECT_NEAR(overlay.color().a, 0.0f, 0.05f);
    Seconds(1.0f);
    EXPECT_EQ(overlay.color().a, 0.0f);
    // No animation may be left running on the overlay, or it could change the alpha again later.
    EXPECT_FALSE(TweenSystem::Of(world).IsTweening(&overlay));
}

}  // namespace
}  // namespace kestrel::test
