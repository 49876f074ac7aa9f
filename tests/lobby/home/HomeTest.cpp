// The home screen, the top bar and the lobby entry on a signed-in account mirror.
#include "LobbyFixture.h"

#include "data/LeagueConfigs.h"
#include "lobby/framework/DialogManager.h"
#include "lobby/framework/UIManager.h"
#include "lobby/home/ScreenHome.h"
#include "lobby/home/UIBoxItem.h"
#include "lobby/home/UIHeroSelected.h"
#include "lobby/home/UILeagueItem.h"
#include "lobby/home/UITopBarMgr.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "showcase/UIHeroModel.h"
#include "showcase/UIHeroModels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrel {
namespace {

using test::LobbyFixture;

struct Home : ::testing::Test, LobbyFixture {
    // Builds the lobby from whatever the mirror holds, so the tests sign in first. It builds anew
    // on each call; a test that needs a second entry calls EnterLobby on the manager instead.
    ScreenHome* Enter() {
        BuildLobby();
        lobby.manager->EnterLobby();
        return lobby.manager->GetScreen<ScreenHome>();
    }
    static std::string Label(const Ref<Text>& t) { return t ? t->text() : "<none>"; }
};

TEST_F(Home, EntryShowsTheAccount) {
    SignIn(Account({1, 3}, 12345, 7, 25, 1));
    ScreenHome* home = Enter();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(lobby.manager->GetCurrentScreen(), home);
    EXPECT_TRUE(home->IsShown());
    EXPECT_EQ(Label(home->txtUserName), "Robin");
    EXPECT_EQ(Label(home->tmpTrophies), "25");
    EXPECT_EQ(Label(home->tmpLeague), "1");
    EXPECT_EQ(lobby.topBar->CoinText(), "12,345");
    EXPECT_EQ(lobby.topBar->GemText(), "7");
    EXPECT_TRUE(lobby.manager->IsPerspectiveCamera());
    UIHeroSelected& hero = *home->uiHeroSelected;
    ASSERT_TRUE(hero.heroObj);
    // Account selects the first id in its list, so {1, 3} puts Tom on the stand.
    EXPECT_EQ(hero.heroObj->heroType, HeroType::Tom);
    EXPECT_EQ(Label(hero.txtHeroName), "Tom");
    EXPECT_TRUE(lobby.heroModels->shown());
}

TEST_F(Home, TheNameDrawsAsTyped) {
    GSAuthenticateData account = Account({1}, 100, 0, 0, 1);
    account.userData.displayName = "<color=#FF0000>Rob</color>&amp;";
    SignIn(account);
    ScreenHome* home = Enter();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->txtUserName);
    // Passes only if neither the colour tags nor the &amp; entity is interpreted as markup on the
    // way to the label.
    EXPECT_EQ(home->txtUserName->plainText(), "<color=#FF0000>Rob</color>&amp;");
}

TEST_F(Home, LeagueStripFollowsTheCheckPointIndex) {
    struct Case {
        int index;
        int league;  // counted from 0
    };
    // Index 0 (the start entry) and indices past the track are not valid: league 0.
    const std::vector<Case> cases = {{0, 0}, {1, 0}, {5, 1}, {6, 1}, {9, 2}, {10000, 0}, {-3, 0}};
    for (const Case& c : cases) {
        // A fresh fixture for each case gives it its own world, mirror and lobby, so nothing
        // carries over from the previous index.
        LobbyFixture f;
        f.SignIn(Account({1}, 100, 0, 45, c.index));
        f.BuildLobby();
        f.lobby.manager->EnterLobby();
        ScreenHome* home = f.lobby.manager->GetScreen<ScreenHome>();
        ASSERT_NE(home, nullptr);
        // The label counts leagues from 1 while the configuration counts from 0, hence index 5, in
        // league 1, shows "2".
        EXPECT_EQ(Label(home->tmpLeague), std::to_string(c.league + 1)) << "index " << c.index;
        const std::vector<CheckPoint> points = f.mirror->leagueConfigs->GetCheckPoints(c.league);
        const auto items = home->ShownLeagueItems();
        ASSERT_EQ(items.size(), points.size()) << "index " << c.index;
        // The strip less 40 is shared by the gaps between points, one fewer than the points: five
        // points would make each item a quarter of it. The last item has the same width although
        // it draws no bar.
        const float width = (ScreenHome::kStripWidth - 40) / float(points.size() - 1);
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i]->checkPoint.pointId, points[i].pointId);
            EXPECT_NEAR(RectTransform::Of(items[i]->gameObject()).size().x, width, 0.01f);
            // The account has 45 trophies in every case, so reaching a point depends on the
            // trophies and not on the checkpoint index.
            EXPECT_EQ(items[i]->reached(), 45 >= points[i].trophiesRequire);
        }
        EXPECT_FALSE(items.back()->barShown()) << "the last point has no bar";
    }
}

TEST_F(Home, StripBarsFillBetweenTheirPoints) {
    // League 0: points at 0, 10, 40, ... trophies; 25 lies half way from 10 to 40.
    SignIn(Account({1}, 0, 0, 25, 1));
    auto items = Enter()->ShownLeagueItems();
    ASSERT_GE(items.size(), 3u);
    EXPECT_FLOAT_EQ(items[0]->barFill(), 1.0f);
    // A bar fills by the share of its own gap: (25 - 10) / (40 - 10) = 0.5. The bar before it is
    // full because 25 is past 10, and the one after it is empty because 25 is short of 40.
    EXPECT_NEAR(items[1]->barFill(), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(items[2]->barFill(), 0.0f);
    EXPECT_TRUE(items[1]->barShown());
}

TEST_F(Home, ALeagueOfOnePointFillsTheStripWithoutDividingByZero) {
    // A last league with a single point: no next league closes its list.
    auto& leagues = *mirror->leagueConfigs;
    const int last = int(leagues.leagueConfigs.size()) - 1;
    // Trims from the tail until the last league keeps one point. This relies on that league's
    // points standing at the end of the list; the first condition stops the loop before it eats
    // into another league. It has to happen before Enter, which builds the strip from this list.
    while (leagues.checkPoints.back().leagueId == last && leagues.GetCheckPoints(last).size() > 1)
        leagues.checkPoints.pop_back();
    ASSERT_EQ(leagues.GetCheckPoints(last).size(), 1u);
    // The index names the one point left, and the trophies are set high enough to have reached it.
    SignIn(Account({1}, 0, 0, 99999, int(leagues.checkPoints.size()) - 1));
    ScreenHome* home = Enter();
    EXPECT_EQ(Label(home->tmpLeague), std::to_string(last + 1));
    auto items = home->ShownLeagueItems();
    ASSERT_EQ(items.size(), 1u);
    const float width = RectTransform::Of(items[0]->gameObject()).size().x;
    EXPECT_TRUE(std::isfinite(width));
    // One point leaves zero gaps, so the usual division has no answer; the item takes the whole
    // strip less 40.
    EXPECT_NEAR(width, ScreenHome::kStripWidth - 40, 0.01f);
    EXPECT_FALSE(items[0]->barShown());
    EXPECT_TRUE(items[0]->reached());
}

TEST_F(Home, HeroArrowsStepThroughTheOwnedHeroesOnly) {
    // Owns Tom (1), Guzo (3) and Copo (5); Jenny (2) and Jubas (4) are locked.
    SignIn(Account({1, 3, 5}));
    // Called for its side effect: it adds the backend to the world before the lobby is used, so
    // the selection calls can be recorded and answered.
    Backend();
    ScreenHome* home = Enter();
    UIHeroSelected& hero = *home->uiHeroSelected;
    EXPECT_EQ(hero.heroesUnlock, 3);
    UISystem& ui = UISystem::Of(world);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(ui.Press("UILobby/Screens/ScreenHome/Hero/BtnNext"));
        // Answers the selection call before the state is read, so each round checks a completed
        // step and the next press does not start with one pending.
        AnswerAll("SET_HERO_SELECTED");
        seen.push_back(hero.heroUsing);
        ASSERT_TRUE(hero.heroObj);
        EXPECT_EQ(int(hero.heroObj->heroType), hero.heroUsing);
        EXPECT_TRUE(hero.heroObj->unlocked());
    }
    // From Tom (1) the steps skip 2 and 4, then wrap after the last owned hero: 3, 5, 1, 3.
    EXPECT_EQ(seen, (std::vector<int>{3, 5, 1, 3}));
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        hero.PrevHeroClick();
        AnswerAll("SET_HERO_SELECTED");
        seen.push_back(hero.heroUsing);
    }
    // Stepping back from 3 gives 1, wraps to 5, then returns to 3.
    EXPECT_EQ(seen, (std::vector<int>{1, 5, 3}));
    // The hero stepped to is the selected one.
    EXPECT_EQ(mirror->UserData()->heroSelectedId, 3);
    EXPECT_EQ(home->HeroUsing(), 3);
    // Models go back to the pool: one is out at a time.
    EXPECT_EQ(world.pools().spawnedCount("LobbyHero_Guzo") + world.pools().spawnedCount("LobbyHero_Tom") +
                  world.pools().spawnedCount("LobbyHero_Copo"),
              1u);
}

TEST_F(Home, AnAccountWithOneHeroKeepsIt) {
    SignIn(Account({4}));
    UIHeroSelected& hero = *Enter()->uiHeroSelected;
    hero.NextHeroClick();
    hero.PrevHeroClick();
    // With one owned hero both directions lead back to the same one, so no selection update may be
    // left open.
    EXPECT_EQ(hero.heroUsing, 4);
    EXPECT_FALSE(hero.IsUpdateHero);
}

TEST_F(Home, ScreensNotYetBuiltShowTheComingSoonToast) {
    SignIn(Account({1}));
    Enter();
    DialogManager& dialogs = DialogManager::Ensure(world);
    UISystem& ui = UISystem::Of(world);
    for (const char* path :
         {"UILobby/Screens/ScreenHome/Navigation/BtnHeroes", "UILobby/Screens/ScreenHome/Boxes/BoxItem0"}) {
        // Hides the toast of the previous path; otherwise it could still be showing and the check
        // would pass without this press having done anything.
        dialogs.toastTrans->gameObject().SetActive(false);
        EXPECT_TRUE(ui.Press(path)) << path;
        EXPECT_TRUE(dialogs.IsToastShowing()) << path;
        EXPECT_EQ(dialogs.ToastText(), "Coming Soon") << path;
        // The home screen stays.
        EXPECT_EQ(lobby.manager->GetCurrentScreen()->GetScreenType(), "ScreenHome") << path;
    }
}

struct TopBar : Home {
    UITopBarMgr* bar = nullptr;
    // Each test starts with the lobby entered and the bar at 1,000 coins and 20 gems.
    void SetUp() override {
        SignIn(Account({1}, 1000, 20));
        Enter();
        bar = lobby.topBar;
    }
};

TEST_F(TopBar, GainsWaitThenCountUpWithFlyingIcons) {
    GSUserData richer = *mirror->UserData();
    richer.coin = 1500;
    bar->OnUpdate(richer);
    // The bar's record takes the new amount at once; the label is what lags behind. The Frames
    // calls below add up: 0.4 s is still in the wait, 1.0 s is in mid-count and 2.0 s is past the
    // end.
    EXPECT_EQ(bar->userData.coin, 1500);
    EXPECT_GT(bar->flyingIcons(), 0);
    Frames(0.4f);
    EXPECT_EQ(bar->CoinText(), "1,000");  // still waiting
    Frames(0.6f);
    // Removes the thousands separator, since std::stoi would stop at it and read "1,250" as 1.
    // Erasing position 1 works because the amount stays at four digits.
    const int halfWay = std::stoi(bar->CoinText().erase(1, 1));
    EXPECT_GT(halfWay, 1000);
    EXPECT_LT(halfWay, 1500);
    Frames(1.0f);
    EXPECT_EQ(bar->CoinText(), "1,500");
    Frames(2.0f);
    EXPECT_EQ(bar->flyingIcons(), 0);  // every icon went back to the pool
}

TEST_F(TopBar, SpendingCountsDownAtOnceWithoutIcons) {
    GSUserData poorer = *mirror->UserData();
    poorer.gem = 5;
    bar->OnUpdate(poorer);
    EXPECT_EQ(bar->flyingIcons(), 0);
    // Shorter than the 0.4 s for which a gain still waits, yet the label has already moved.
    Frames(0.3f);
    const int now = std::stoi(bar->GemText());
    EXPECT_LT(now, 20);
    EXPECT_GT(now, 5);
    Frames(1.0f);
    EXPECT_EQ(bar->GemText(), "5");
}

TEST_F(TopBar, FollowsTheMirrorsChanges) {
    GSUserData bought = *mirror->UserData();
    bought.gem = 60;
    // Goes through the mirror instead of calling OnUpdate, so it also covers the link from mirror
    // to bar.
    mirror->ApplyPlayerData(bought);
    Frames(2.0f);
    EXPECT_EQ(bar->GemText(), "60");
}

struct Entry : Home {
    // Leaves a battle result in the configuration for the lobby entry to pick up, so it is called
    // before Enter. The pointer is shared, letting a test see or change the result's isEmpty flag
    // afterwards.
    std::shared_ptr<GSBattleEnd> Result(int coin, int boxId, int slot) {
        auto result = std::make_shared<GSBattleEnd>();
        result->isEmpty = false;
        result->coin = coin;
        result->trophies = 8;
        result->boxDetail = {boxId, slot, 0, false};
        result->leaguesData = {{0, 0}};
        config->BATTLE_END_DATA = result;
        return result;
    }
};

TEST_F(Entry, ABattleResultIsAppliedOnceOnLobbyEntry) {
    // The sign-in before the lobby already carries the battle's coins and its box.
    GSAuthenticateData account = Account({1}, 1080, 3);
    account.boxesData = {{2, 1, 0, false}};
    SignIn(account);
    auto result = Result(80, 2, 1);
    ScreenHome* home = Enter();
    // The coins count up from what the player had before the battle.
    EXPECT_EQ(lobby.topBar->CoinText(), "1,000");
    // Entry marks the result as empty once it is applied; that flag is what keeps the second entry
    // below from applying it again.
    EXPECT_TRUE(result->isEmpty);
    EXPECT_TRUE(home->boxItems[1]->isNew());
    EXPECT_FALSE(home->boxItems[0]->isNew());
    EXPECT_TRUE(mirror->boxConfigs->gsBoxDataArray[1].show);
    EXPECT_TRUE(mirror->leagueConfigs->checkPoints[1].isUnlocked);
    Frames(2.0f);
    EXPECT_EQ(lobby.topBar->CoinText(), "1,080");

    // A second entry (the lobby shown again without a new battle) changes nothing.
    lobby.manager->EnterLobby();
    EXPECT_EQ(lobby.topBar->CoinText(), "1,080");
    EXPECT_EQ(lobby.manager->lobbyEntries(), 2);
}

TEST_F(Entry, ABattleWithoutABoxMarksNoSlot) {
    GSAuthenticateData account = Account({1}, 500, 3);
    account.boxesData = {{1, 0, 0, false}};
    SignIn(account);
    // Slot 0 comes with box id 0, meaning no box was won. The slot number alone must not mark the
    // box that already stands there as new.
    Result(20, 0, 0);
    ScreenHome* home = Enter();
    for (const auto& box : home->boxItems) EXPECT_FALSE(box->isNew());
    EXPECT_FALSE(home->boxItems[0]->empty());
}

TEST_F(Entry, AnEmptyResultChangesNothing) {
    SignIn(Account({1}, 500, 3));
    auto result = Result(20, 1, 0);
    // The other fields still describe coins and a box, so the flag by itself has to hold them
    // back.
    result->isEmpty = true;
    Enter();
    EXPECT_EQ(lobby.topBar->CoinText(), "500");
    EXPECT_FALSE(mirror->boxConfigs->gsBoxDataArray[0].show);
    EXPECT_FALSE(mirror->leagueConfigs->checkPoints[1].isUnlocked);
}

}  // namespace
}  // namespace kestrel
