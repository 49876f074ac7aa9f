// The hero screen in a lobby world with a backend the tests answer by hand.
#include "lobby/framework/DialogManager.h"
#include "lobby/framework/UIManager.h"
#include "lobby/heroes/HeroScreens.h"
#include "lobby/heroes/HeroStatItems.h"
#include "lobby/heroes/HeroStatRows.h"
#include "lobby/heroes/ScreenCharacter.h"
#include "lobby/home/HeroSelection.h"
#include "lobby/home/LobbyFixture.h"
#include "lobby/home/ScreenHome.h"
#include "lobby/home/UIHeroSelected.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "showcase/UIHeroModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrel::test {

namespace {
// Signs in an account, builds the lobby, walks from the home screen to the hero screen and
// compares what is displayed with the mirror of the account. Requests are recorded in order and
// stay open until a test calls Answer and then DeliverReplies, so the state between request and
// reply can be checked too. The usual order is SignInWith, Open, then taps or direct calls. Tests
// with several cases make a fresh HeroLobby for each, so no pending request or changed balance
// leaks into the next. This path is the prefix for taps inside the hero screen.
constexpr const char* kScreen = "UILobby/Screens/ScreenCharacter";

// Kept apart from the gtest base so that tests can create further lobbies as locals in a loop; a
// class deriving from testing::Test cannot be created like that until TestBody is defined.
struct HeroLobby : LobbyFixture {
    // Owns the heroes of `cards` (hero id -> cards) at `level`, the first one selected.
    void SignInWith(std::vector<std::pair<int, int>> cards, int coins, int level = 1) {
        std::vector<int> ids;
        for (auto& [id, n] : cards) ids.push_back(id);
        GSAuthenticateData data = Account(ids, coins);
        // Row i gets the cards of entry i, so this relies on Account keeping the order of ids. The
        // figures must be in place before SignIn takes the data.
        for (std::size_t i = 0; i < cards.size(); ++i) {
            data.heroesData[i].heroCard = cards[i].second;
            data.heroesData[i].heroLevel = level;
        }
        SignIn(data);
        // The stat configuration the backend sends after signing in fills the skill tables.
        for (const auto& model : mirror->heroesData->heroesData)
            if (model->statsOfHero) model->SetGsStatsConfig(model->statsOfHero);
    }

    // Needs SignInWith first. It goes through the home screen's button instead of showing the
    // screen directly, so every test that opens the screen also exercises the navigation. Passing
    // false skips the backend for the offline case.
    ScreenCharacter& Open(bool withBackend = true) {
        if (withBackend) Backend();
        heroTemplates = HeroTemplateConfigs::Load(ContentLoader::DefaultDir());
        LobbyOptions options;
        // The options must be configured before Build receives them, or the lobby would be built
        // without the hero screens' settings.
        HeroScreens::Configure(options);
        lobby = LobbyBuilder::Build(world, heroTemplates.heroes, options);
        lobby.manager->EnterLobby();
        Frames(0.1f);
        EXPECT_TRUE(UISystem::Of(world).Press("UILobby/Screens/ScreenHome/Navigation/BtnHeroes"));
        Frames(0.1f);
        auto* screen = lobby.manager->GetScreen<ScreenCharacter>();
        EXPECT_NE(screen, nullptr);
        EXPECT_EQ(lobby.manager->GetCurrentScreen(), screen);
        return *screen;
    }

    UIScreenCharacterTabStatsContent& Stats(ScreenCharacter& s) { return *s.statsTab; }
    Button& UpgradeButton(ScreenCharacter& s) { return *Stats(s).btnUpgrade; }
    // Counts answered and unanswered calls alike; each comparison adds 1 for a match and 0
    // otherwise.
    std::size_t Calls(const std::string& key) const {
        std::size_t n = 0;
        for (const auto& c : backend->calls) n += c.key == key;
        return n;
    }
    // The index of the nth call to `key`.
    std::size_t Index(const std::string& key, std::size_t nth) const {
        for (std::size_t i = 0; i < backend->calls.size(); ++i)
            if (backend->calls[i].key == key && nth-- == 0) return i;
        ADD_FAILURE() << "no call " << key;
        return 0;
    }
    // The backend's acceptance of an upgrade of `hero` from the mirror's figures.
    BackendReply Accepted(int hero, int coinAfter, int cardsAfter, int levelAfter) {
        // Works on a copy, so the mirror stays untouched until the reply is delivered. Only the
        // coins differ in the copy; the caller picks the figures freely, even ones the client
        // would not compute.
        GSUserData user = *mirror->UserData();
        user.coin = coinAfter;
        return FakeBackendClient::Response(
            {{"statusCode", 200},
             {"playerData", nlohmann::json(user)},
             {"heroData",
              {{"index", hero}, {"heroLevel", levelAfter}, {"heroCard", cardsAfter}, {"trophies", 0}}}});
    }
    std::string Toast() { return DialogManager::Ensure(world).ToastText(); }
};

struct HeroScreen : ::testing::Test, HeroLobby {};
}  // namespace

TEST_F(HeroScreen, OpensFromHomeOnTheSelectedHeroWithItsLevelAndCards) {
    SignInWith({{3, 15}, {1, 0}}, 500);  // Guzo selected, with more cards than level 2 needs
    ScreenCharacter& s = Open();
    EXPECT_EQ(s.curHeroType, HeroType::Guzo);
    EXPECT_EQ(s.txtHeroName->plainText(), "Guzo");
    EXPECT_EQ(s.tmpHeroLevel->plainText(), "lv.1");
    EXPECT_EQ(s.tmpHeroCard->plainText(), "15/10");
    // 15 of 10 cards would be a fill of 1.5, so the bar is capped at 1 while the label keeps the
    // true count.
    EXPECT_FLOAT_EQ(s.imgHeroCard->fillAmount(), 1.0f);
    EXPECT_TRUE(s.imgHeroCardFull->activeSelf());
    ASSERT_TRUE(s.curHero);
    EXPECT_EQ(s.curHero->heroType, HeroType::Guzo);
    EXPECT_TRUE(s.curHero->unlocked());
    EXPECT_TRUE(s.btnSelect->gameObject().activeSelf());
    EXPECT_EQ(Stats(s).tmpUpgradeLevel->plainText(), "UPGRADE TO POWER LEVEL 2");
    EXPECT_EQ(Stats(s).tmpCoin->plainText(), "20");
    // Owned heroes first, then by type.
    std::vector<HeroType> order = s.characterSelect->Order();
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], HeroType::Tom);
    EXPECT_EQ(order[1], HeroType::Guzo);
    EXPECT_TRUE(s.characterSelect->dicUICharacterSelectItems.at(HeroType::Guzo)->IsHighlighted);
    EXPECT_TRUE(s.characterSelect->dicUICharacterSelectItems.at(HeroType::Jenny)->lockIcon->activeSelf());
    EXPECT_FALSE(s.characterSelect->dicUICharacterSelectItems.at(HeroType::Guzo)->lockIcon->activeSelf());
    // Only the screen's model stands: the home screen's is put away.
    auto* home = lobby.manager->GetScreen<ScreenHome>();
    ASSERT_TRUE(home->uiHeroSelected->heroObj);
    // activeInHierarchy also takes the parents into account, so this holds whether the model
    // itself or something above it was switched off.
    EXPECT_FALSE(home->uiHeroSelected->heroObj->gameObject().activeInHierarchy());
    EXPECT_TRUE(s.curHero->gameObject().activeInHierarchy());
    // Tom is owned but not selected, so no model of his may be spawned from the pool.
    EXPECT_EQ(world.pools().spawnedCount("LobbyHero_Tom"), 0u);
}

TEST_F(HeroScreen, ALockedHeroShowsTheLockedBoardAndAGreyModelAndNoButtons) {
    SignInWith({{1, 0}}, 500);
    ScreenCharacter& s = Open();
    ASSERT_TRUE(s.ShowHero(HeroType::Jenny));
    EXPECT_TRUE(Stats(s).lockUI->activeSelf());
    EXPECT_FALSE(Stats(s).unlockUI->activeSelf());
    EXPECT_FALSE(UpgradeButton(s).gameObject().activeSelf());
    EXPECT_FALSE(s.btnSelect->gameObject().activeSelf());
    EXPECT_FALSE(s.uiHeroCardAndLevel->activeSelf());
    ASSERT_TRUE(s.curHero);
    EXPECT_FALSE(s.curHero->unlocked());
    // Calls past the hidden button: Upgrade refuses a locked hero by itself, and nothing reaches
    // the backend.
    EXPECT_EQ(s.Upgrade(), ScreenCharacter::UpgradeResult::Locked);
    EXPECT_EQ(Calls("UPGRADE_HERO"), 0u);
}

TEST_F(HeroScreen, NextAndPreviousWrapRoundTheHeroOrderAndThePortraitsMoveTheSamePosition) {
    SignInWith({{1, 0}}, 0);
    ScreenCharacter& s = Open();
    // The positions run from 0 to n - 1, so Prev at 0 must land on n - 1 and Next must come back
    // to 0.
    const int n = int(s.dictionaryHeroTypeByIndex.size());
    ASSERT_GT(n, 2);
    const HeroType last = s.dictionaryHeroTypeByIndex.at(n - 1);
    ASSERT_EQ(s.curCharacterIndex, 0);
    s.Prev();
    EXPECT_EQ(s.curHeroType, last);
    s.Next();
    EXPECT_EQ(s.curHeroType, s.dictionaryHeroTypeByIndex.at(0));
    // A portrait tap moves the position too, so next goes on from the hero tapped.
    EXPECT_TRUE(UISystem::Of(world).Press(std::string(kScreen) + "/Portraits/ItemGuzo"));
    EXPECT_EQ(s.curHeroType, HeroType::Guzo);
    s.Next();
    EXPECT_EQ(s.curHeroType, HeroType::Jubas);
}

TEST_F(HeroScreen, UpgradeChecksCoinsThenCardsBeforeAnythingIsSent) {
    // Level 2 costs 20 coins and 10 cards. The row with 19 and 9 is short of both and still
    // reports coins, which fixes the order of the checks; 500 and 9 passes the first and fails the
    // second. An empty toast means the text is not checked.
    struct Case {
        int coins, cards;
        ScreenCharacter::UpgradeResult result;
        std::string toast;
    } cases[] = {
        {20, 10, ScreenCharacter::UpgradeResult::Sent, ""},  // exactly the price of level 2
        {19, 9, ScreenCharacter::UpgradeResult::NoCoin, ScreenCharacter::NO_COIN},
        {19, 50, ScreenCharacter::UpgradeResult::NoCoin, ScreenCharacter::NO_COIN},
        {500, 9, ScreenCharacter::UpgradeResult::NoCard, ScreenCharacter::NO_CARD},
    };
    for (const Case& c : cases) {
        HeroLobby fresh;
        fresh.SignInWith({{1, c.cards}}, c.coins);
        ScreenCharacter& s = fresh.Open();
        EXPECT_EQ(s.UpgradeButton(), c.result) << c.coins << " coins, " << c.cards << " cards";
        // A refusal must happen on the client, with no request recorded.
        EXPECT_EQ(fresh.Calls("UPGRADE_HERO"), c.result == ScreenCharacter::UpgradeResult::Sent ? 1u : 0u);
        if (!c.toast.empty()) {
            EXPECT_EQ(fresh.Toast(), c.toast);
        }
        // What is shown needs can-upgrade: the gain is only written when both suffice.
        const std::string health = fresh.Stats(s).statItems[1]->tmpValue->plainText();
        EXPECT_EQ(health.find('+') != std::string::npos, c.result == ScreenCharacter::UpgradeResult::Sent)
            << health;
    }
}

TEST_F(HeroScreen, ADoubleTapSendsOneUpgradeAndTheAnswerIsWhatIsShown) {
    SignInWith({{1, 25}}, 100);
    ScreenCharacter& s = Open();
    UISystem& ui = UISystem::Of(world);
    const std::string button = std::string(kScreen) + "/Board/Stats/UpgradeArea";
    EXPECT_TRUE(ui.Press(button));
    // The result is ignored on purpose: what counts is that the number of calls stays at 1.
    ui.Press(button);  // the second tap of the double tap
    EXPECT_EQ(Calls("UPGRADE_HERO"), 1u);
    EXPECT_EQ(backend->last().attributes["heroId"], 1);
    EXPECT_TRUE(s.upgradePending());
    EXPECT_FALSE(UpgradeButton(s).interactable);
    // The direct call is held back as well, so the guard does not rest on the button being
    // disabled.
    EXPECT_EQ(s.Upgrade(), ScreenCharacter::UpgradeResult::Pending);
    // Nothing moves before the answer.
    EXPECT_EQ(mirror->UserData()->coin, 100);
    EXPECT_EQ(s.tmpHeroLevel->plainText(), "lv.1");

    // The backend's figures win, even where the client would have computed others.
    backend->Answer(Accepted(1, 77, 14, 2));
    backend->DeliverReplies();
    EXPECT_FALSE(s.upgradePending());
    EXPECT_TRUE(UpgradeButton(s).interactable);
    EXPECT_EQ(mirror->UserData()->coin, 77);
    EXPECT_EQ(mirror->heroesData->GetHeroData(HeroType::Tom)->Level(), 2);
    EXPECT_EQ(s.tmpHeroLevel->plainText(), "lv.2");
    EXPECT_EQ(s.tmpHeroCard->plainText(), "14/20");
    // The board has moved on to the next step, which costs 50 coins and 20 cards.
    EXPECT_EQ(Stats(s).tmpUpgradeLevel->plainText(), "UPGRADE TO POWER LEVEL 3");
    EXPECT_EQ(Stats(s).tmpCoin->plainText(), "50");
    EXPECT_EQ(Calls("UPGRADE_HERO"), 1u);
}

TEST_F(HeroScreen, ARefusedOrFailedUpgradeChangesNothingButAMessage) {
    // Covers both ways to fail: a reply that arrives with a refusing status, and an error in place
    // of a reply. Both must end the pending state and leave coins, level and cards alone.
    for (bool transportError : {false, true}) {
        HeroLobby fresh;
        fresh.SignInWith({{1, 25}}, 100);
        ScreenCharacter& s = fresh.Open();
        const std::string cardsBefore = s.tmpHeroCard->plainText();
        ASSERT_EQ(s.UpgradeButton(), ScreenCharacter::UpgradeResult::Sent);
        fresh.backend->Answer(transportError ? FakeBackendClient::Error({{"code", "unavailable"}})
                                             : FakeBackendClient::Response({{"statusCode", 402}}));
        fresh.backend->DeliverReplies();
        EXPECT_FALSE(s.upgradePending());
        EXPECT_TRUE(fresh.UpgradeButton(s).interactable) << "a failed request must not lock the button";
        EXPECT_EQ(fresh.mirror->UserData()->coin, 100);
        EXPECT_EQ(fresh.mirror->heroesData->GetHeroData(HeroType::Tom)->Level(), 1);
        EXPECT_EQ(s.tmpHeroLevel->plainText(), "lv.1");
        EXPECT_EQ(s.tmpHeroCard->plainText(), cardsBefore);
        // The wording is left open; the player just has to be told something.
        EXPECT_FALSE(fresh.Toast().empty());
    }
}

TEST_F(HeroScreen, WithoutABackendTheUpgradeSaysSoAndWaitsForNothing) {
    SignInWith({{1, 25}}, 100);
    ScreenCharacter& s = Open(false);
    // 100 coins and 25 cards are enough for level 2, so the lack of a backend is the sole reason
    // to stop. Nothing may stay pending, as no answer would ever end it.
    EXPECT_EQ(s.UpgradeButton(), ScreenCharacter::UpgradeResult::Offline);
    EXPECT_FALSE(s.upgradePending());
    EXPECT_TRUE(UpgradeButton(s).interactable);
    EXPECT_FALSE(Toast().empty());
    EXPECT_EQ(mirror->UserData()->coin, 100);
}

TEST_F(HeroScreen, AtTheTopLevelTheButtonReadsMaxSendsNothingAndTheCardBarIsFull) {
    SignInWith({{1, 7}}, 100000, 10);
    // Level 10 is the top. The coins are plentiful, so the refusal below cannot be put down to a
    // shortage of them.
    ScreenCharacter& s = Open();
    EXPECT_EQ(Stats(s).tmpUpgradeLevel->plainText(), "MAX");
    EXPECT_EQ(Stats(s).tmpCoin->plainText(), "0");
    EXPECT_FALSE(UpgradeButton(s).interactable);
    UISystem::Of(world).Press(std::string(kScreen) + "/Board/Stats/UpgradeArea");
    // Called directly because the disabled button may swallow the tap; the handler has to refuse
    // on its own.
    EXPECT_EQ(s.UpgradeButton(), ScreenCharacter::UpgradeResult::AtTop);
    EXPECT_EQ(Calls("UPGRADE_HERO"), 0u);
    EXPECT_FLOAT_EQ(s.imgHeroCard->fillAmount(), 1.0f);
    // Without a next level there is no requirement, so the label is the bare count, not "7/" and a
    // number.
    EXPECT_EQ(s.tmpHeroCard->plainText(), "7");
    EXPECT_FALSE(s.imgHeroCardFull->activeSelf());  // no "ready to upgrade" arrow
    EXPECT_EQ(s.tmpHeroLevel->plainText(), "lv.10");
}

TEST_F(HeroScreen, TheCardBarNeverDividesByARequirementOfZero) {
    // Exercises the check alone, with no account or lobby. At the top the fill is 1 for any count,
    // so the empty requirement is not divided by.
    HeroUpgradeCheck top;
    top.atTop = true;
    EXPECT_FLOAT_EQ(top.CardFill(0), 1.0f);
    EXPECT_FLOAT_EQ(top.CardFill(12), 1.0f);
    HeroUpgradeCheck free;
    // The third figure is the number of cards needed. Zero needed counts as met, even with zero
    // cards held, where a division would be 0 by 0.
    free.next = {4, 10, 0};
    EXPECT_FLOAT_EQ(free.CardFill(0), 1.0f);
    HeroUpgradeCheck normal;
    normal.next = {3, 50, 20};
    // 5 of 20 is 0.25; 40 of 20 would be 2 and is capped at 1; -3 would give a negative fill and
    // is raised to 0.
    EXPECT_FLOAT_EQ(normal.CardFill(5), 0.25f);
    EXPECT_FLOAT_EQ(normal.CardFill(40), 1.0f);
    EXPECT_FLOAT_EQ(normal.CardFill(-3), 0.0f);
}

TEST_F(HeroScreen, SelectingMirrorsAtOnceGoesHomeAndARefusalPutsTheHeroBack) {
    // kept tells whether hero 3 stays selected after the reply or the selection falls back to hero
    // 1.
    struct Case {
        BackendReply reply;
        bool kept;
    } cases[] = {
        {FakeBackendClient::Response({{"statusCode", 200}}), true},
        {FakeBackendClient::Response({{"statusCode", 403}}), false},
        {FakeBackendClient::Error({{"code", "unavailable"}}), false},
    };
    for (const Case& c : cases) {
        HeroLobby fresh;
        fresh.SignInWith({{1, 0}, {3, 0}}, 0);
        ScreenCharacter& s = fresh.Open();
        ASSERT_TRUE(s.ShowHero(HeroType::Guzo));
        bool answered = false, ok = false;
        // The callback writes to locals of this loop pass, so the reply has to be delivered before
        // the pass ends, as it is below.
        s.SelectCurrent([&](bool accepted, std::uint8_t) { answered = true, ok = accepted; });
        // Still unanswered here: the mirror and the home screen already show hero 3.
        EXPECT_EQ(fresh.mirror->UserData()->heroSelectedId, 3);
        auto* home = fresh.lobby.manager->GetScreen<ScreenHome>();
        ASSERT_EQ(fresh.lobby.manager->GetCurrentScreen(), home);
        EXPECT_EQ(home->uiHeroSelected->heroUsing, 3);
        ASSERT_EQ(fresh.Calls("SET_HERO_SELECTED"), 1u);
        fresh.backend->Answer(c.reply);
        fresh.backend->DeliverReplies();
        EXPECT_TRUE(answered);
        EXPECT_EQ(ok, c.kept);
        EXPECT_EQ(fresh.mirror->UserData()->heroSelectedId, c.kept ? 3 : 1);
        // The home screen shows the hero the backend plays with.
        EXPECT_EQ(home->uiHeroSelected->heroUsing, c.kept ? 3 : 1);
        ASSERT_TRUE(home->uiHeroSelected->heroObj);
        // The model is checked apart from the id, as a rollback that restored only the number
        // would leave the wrong hero standing.
        EXPECT_EQ(int(home->uiHeroSelected->heroObj->heroType), c.kept ? 3 : 1);
    }
}

TEST_F(HeroScreen, TheHomeArrowsSelectThroughTheSamePathAndOnlyTheLastAnswerDecides) {
    SignInWith({{1, 0}, {3, 0}, {5, 0}}, 0);
    // Going back selects nothing, so the two requests counted below come from the arrows alone.
    Open().Back();
    UISystem& ui = UISystem::Of(world);
    ASSERT_TRUE(ui.Press("UILobby/Screens/ScreenHome/Hero/BtnNext"));  // 1 -> 3
    ASSERT_TRUE(ui.Press("UILobby/Screens/ScreenHome/Hero/BtnNext"));  // 3 -> 5
    // Unlike an upgrade, a second selection is sent while the first is still open.
    ASSERT_EQ(Calls("SET_HERO_SELECTED"), 2u);
    EXPECT_TRUE(HeroSelection::Ensure(world).pending());
    // The first is accepted, the second refused: the backend plays with 3.
    backend->Answer(Index("SET_HERO_SELECTED", 0), FakeBackendClient::Response({{"statusCode", 200}}));
    backend->DeliverReplies();
    EXPECT_EQ(mirror->UserData()->heroSelectedId, 5);  // the second still waits
    backend->Answer(Index("SET_HERO_SELECTED", 1), FakeBackendClient::Response({{"statusCode", 403}}));
    backend->DeliverReplies();
    // The fallback is 3, the last hero the backend accepted, and not 1, the hero selected before
    // both taps. Remembering only the starting hero would fail here.
    EXPECT_EQ(mirror->UserData()->heroSelectedId, 3);
    EXPECT_EQ(lobby.manager->GetScreen<ScreenHome>()->uiHeroSelected->heroUsing, 3);
    EXPECT_FALSE(HeroSelection::Ensure(world).pending());
}

TEST_F(HeroScreen, TheStatsTabShowsTheEightStatsFromTheHerosRows) {
    SignInWith({{1, 10}}, 20);  // can upgrade: the gains show
    ScreenCharacter& s = Open();
    auto& items = Stats(s).statItems;
    // Stops the test before the fixed indexes below could reach past the end.
    ASSERT_EQ(items.size(), 8u);
    std::vector<std::string> titles;
    for (auto& item : items) titles.push_back(item->tmpTitle->plainText());
    EXPECT_EQ(titles, (std::vector<std::string>{"SPECIAL", "HEALTH", "DAMAGE", "SPEED", "RANGE", "BOMB",
                                                "LONGGUN", "SHORTGUN"}));
    const HeroDataModel& tom = *mirror->heroesData->GetHeroData(HeroType::Tom);
    // Expected texts are computed from the same hero model rather than written as numbers, so a
    // change of the hero's figures does not break the test.
    HeroStatRows rows(tom);
    UIStatSummaryData summary;
    UIStatDetailData detail;
    rows.GetHealthData(summary, detail);
    const long health = std::lround(summary.uiStatData.StatValue);
    // The difference is rounded, not the two values: 834.6 to 900.2 gives 65.6 and so 66, while
    // 900 minus 835 would give 65.
    const long gain = std::lround(summary.uiStatData.StatUpgradeValue - summary.uiStatData.StatValue);
    EXPECT_EQ(items[1]->tmpValue->plainText(), std::to_string(health) + " + " + std::to_string(gain));
    EXPECT_EQ(items[1]->statDetail->RowTexts().size(), detail.listUIStatData.size());
    // Refills the same two structures, so the health checks have to come before this call.
    rows.GetSpeedData(summary, detail);
    EXPECT_EQ(items[3]->tmpValue->plainText(), HeroStatText::OneDecimal(summary.uiStatData.StatValue));
    // The skill exists because SignInWith applied the stat configuration; without that step there
    // would be no damage to compare.
    ASSERT_TRUE(tom.CommonSkill(CommonSkillType::bomb));
    EXPECT_EQ(items[5]->tmpValue->plainText(),
              std::to_string(tom.CommonSkill(CommonSkillType::bomb)->GetMaxDamage()));
}

TEST_F(HeroScreen, OneDetailIsOpenAtATimeAndTheCatcherClosesIt) {
    SignInWith({{1, 0}}, 0);
    ScreenCharacter& s = Open();
    auto& items = Stats(s).statItems;
    items[1]->btnStatDetail->onClick.Invoke();
    EXPECT_TRUE(items[1]->statDetail->IsOpen());
    // The catcher is active only while a detail is open; left on afterwards it could take taps
    // meant for the board.
    EXPECT_TRUE(Stats(s).btnStatBackground->gameObject().activeSelf());
    items[5]->btnStatDetail->onClick.Invoke();
    // Opening another detail closes the first without a tap on the catcher.
    EXPECT_FALSE(items[1]->statDetail->IsOpen());
    EXPECT_TRUE(items[5]->statDetail->IsOpen());
    // The weapon detail opens on gold; bronze shows level 1's figures.
    UIStatDetail& bomb = *items[5]->statDetail;
    EXPECT_EQ(bomb.weaponLevel, 3);
    EXPECT_EQ(bomb.tmpDescription->plainText(), "Gold");
    bomb.SelectLevel(1);
    EXPECT_EQ(bomb.tmpDescription->plainText(), "Bronze");
    // Level 1 is asked of the weapon itself, so the row is compared with the source of its
    // figures.
    const auto figures = bomb.weapon->GetListSkillData(1);
    ASSERT_FALSE(figures.empty());
    EXPECT_EQ(bomb.rows[0]->tmpValue->plainText(), figures[0]);
    Stats(s).btnStatBackground->onClick.Invoke();
    EXPECT_FALSE(bomb.IsOpen());
    EXPECT_FALSE(Stats(s).btnStatBackground->gameObject().activeSelf());
    // Tapping an open detail's button closes it.
    items[2]->btnStatDetail->onClick.Invoke();
    items[2]->btnStatDetail->onClick.Invoke();
    EXPECT_FALSE(items[2]->statDetail->IsOpen());
}

TEST(HeroStatText, WritesValuesAndGains) {
    EXPECT_EQ(HeroStatText::OneDecimal(5), "5.0");
    // 2.25 is held exactly in binary, so it is a true tie and goes to the even digit, 2.2 rather
    // than 2.3.
    EXPECT_EQ(HeroStatText::OneDecimal(2.25f), "2.2");
    // 834.6 is written as 835 and the gain of 65.6 as 66. The colour tags wrap the gain alone, and
    // with false the whole part is left out.
    EXPECT_EQ(HeroStatText::Gain(834.6f, 900.2f, true), "835 <color=#00FF69>+ 66</color>");
    EXPECT_EQ(HeroStatText::Gain(834.6f, 900.2f, false), "835");
}

TEST_F(HeroScreen, TheLobbyModelsSwayAndAHighlightFlashesOnlyAnUnlockedHero) {
    SignInWith({{1, 0}}, 0);
    ScreenCharacter& s = Open();
    UIHeroModel& model = *s.curHero;
    model.OnInit(true);
    // The flash starts with the call itself, before any frame, and has faded to exactly 1 after
    // the wait.
    EXPECT_GT(model.flash(), 1.0f);
    Frames(1.0f);
    EXPECT_FLOAT_EQ(model.flash(), 1.0f);
    const float angle = model.swayAngle();
    Frames(0.5f);
    EXPECT_NE(model.swayAngle(), angle);
    // The sway is a turn about the vertical axis, and the transform must carry the same angle that
    // the model reports.
    EXPECT_FLOAT_EQ(model.transform().localEulerAngles().y, model.swayAngle());
    // Initiating again with false must leave the flash at its resting value of 1.
    model.OnInit(false);
    EXPECT_FLOAT_EQ(model.flash(), 1.0f);
}

}  // namespace kestrel::test
