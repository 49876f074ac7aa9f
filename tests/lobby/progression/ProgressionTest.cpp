// The progression screen: track items, claims through a hand-answered backend, the hero-card
// popup, and the box reward's kind agreeing with the box it opens.
#include "data/BoxConfigs.h"
#include "data/HeroesDataConfig.h"
#include "gameserver/FakeBackendClient.h"
#include "gameserver/GSBoxMgrAPI.h"
#include "gameserver/GSProgressionMgrAPI.h"
#include "lobby/framework/DialogManager.h"
#include "lobby/framework/UIManager.h"
#include "lobby/home/LobbyFixture.h"
#include "lobby/progression/PopupOpenHeroCard.h"
#include "lobby/progression/ProgressionConfigs.h"
#include "lobby/progression/ScreenProgression.h"
#include "lobby/progression/TrackItemLook.h"
#include "platform/backend/BackendSystem.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISceneView.h"
#include "platform/visual/Camera.h"
#include "showcase/ModelStage.h"
#include "showcase/UIHeroModel.h"

#include <gtest/gtest.h>

#include <optional>

namespace kestrel::test {
namespace {

std::vector<CheckPoint> Track() {
    // Start entry, then points at 10, 30 (unlocked), 60 (claimed) trophies.
    std::vector<CheckPoint> list(4);
    list[1] = {1, 0, 1, 40, 10, false, true};
    list[2] = {2, 0, 4, 2, 30, false, true};
    list[3] = {3, 1, 2, 9, 60, true, true};
    return list;
}

TEST(TrackItemLook, EndsOfTheListAndTheBar) {
    const ProgressionConfigs looks = ProgressionConfigs::Default();
    const std::vector<CheckPoint> list = Track();

    // The start entry: no trophies, no reward, a reached dot, the bar from 0 to point 1.
    TrackItemLook start = TrackItemLook::Of(list, 0, 5, looks);
    EXPECT_FALSE(start.hasPoint);
    EXPECT_EQ(start.trophies, "");
    EXPECT_EQ(start.rewardText, "");
    EXPECT_TRUE(start.reached);
    EXPECT_TRUE(start.barShown);
    EXPECT_FLOAT_EQ(start.barFill, 0.5f);
    EXPECT_EQ(start.barDotsOn, 2);
    EXPECT_FALSE(start.claimable);

    // Trophies equal to the requirement count as reached; the bar runs to the next point.
    TrackItemLook first = TrackItemLook::Of(list, 1, 10, looks);
    EXPECT_TRUE(first.reached);
    EXPECT_EQ(first.trophies, "10");
    EXPECT_EQ(first.rewardText, "+40");
    EXPECT_FLOAT_EQ(first.barFill, 0);
    EXPECT_TRUE(first.claimable);
    EXPECT_TRUE(first.particles);
    EXPECT_FALSE(first.claimed);

    // A box point names its box: box id 2 is the bronze box.
    TrackItemLook box = TrackItemLook::Of(list, 2, 45, looks);
    EXPECT_EQ(box.rewardText, "Bronze Box");
    EXPECT_EQ(box.rewardSprite, "box_bronze");
    EXPECT_FLOAT_EQ(box.rewardSize, 150);
    EXPECT_FLOAT_EQ(box.barFill, 0.5f);

    // The last point: claimed mark, no particles, no button, no bar.
    TrackItemLook last = TrackItemLook::Of(list, 3, 100, looks);
    EXPECT_TRUE(last.claimed);
    EXPECT_FALSE(last.particles);
    EXPECT_FALSE(last.claimable);
    EXPECT_FALSE(last.barShown);
    EXPECT_TRUE(last.reached);

    // Past the end: only a reached dot.
    TrackItemLook beyond = TrackItemLook::Of(list, 4, 0, looks);
    EXPECT_FALSE(beyond.hasPoint);
    EXPECT_FALSE(beyond.barShown);
    EXPECT_TRUE(beyond.reached);
    EXPECT_EQ(beyond.rewardText, "");

    // A locked point below its trophies.
    std::vector<CheckPoint> locked = list;
    locked[1].isUnlocked = false;
    TrackItemLook below = TrackItemLook::Of(locked, 1, 9, looks);
    EXPECT_FALSE(below.reached);
    EXPECT_FALSE(below.claimable);
    EXPECT_EQ(below.trophyColor, looks.normalTrophies);
}

TEST(TrackRewards, BoxKindAndBoxIdNameTheSameBox) {
    // Every box of the content: the reward kind of "type 4, value = box id" is the look of that
    // box's own type (wooden .. legendary), and no box falls outside the box kinds.
    BoxConfigs boxes = ContentLoader(ContentLoader::DefaultDir()).Load<BoxConfigs>("boxes.json");
    const ProgressionConfigs looks = ProgressionConfigs::Default();
    ASSERT_FALSE(boxes.boxDataArray.empty());
    for (const BoxData& box : boxes.boxDataArray) {
        GSProgressionRewardData reward{CheckPoint::kBoxType, box.boxId, 0};
        const int kind = reward.GetRewardType();
        EXPECT_GE(kind, GSProgressionMgrAPI::kFirstBoxKind) << box.boxId;
        EXPECT_LE(kind, GSProgressionMgrAPI::kLastBoxKind) << box.boxId;
        EXPECT_EQ(kind, CheckPoint::kBoxType - 1 + static_cast<int>(box.boxType)) << box.boxId;
        const ProgressionRewardConfig* look = looks.GetRewardConfig(CheckPoint::kBoxType, box.boxId);
        ASSERT_NE(look, nullptr) << box.boxId;
        EXPECT_EQ(look->unlock, box.sprite) << box.boxId;
    }
}

// A signed-in lobby whose backend the test answers.
struct ProgressionFixture : ::testing::Test {
    LobbyFixture lobby;
    std::shared_ptr<FakeBackendClient> backend = std::make_shared<FakeBackendClient>();
    ScreenProgression* screen = nullptr;

    void SetUp() override {
        lobby.world.AddSystem<BackendSystem>(backend);
        lobby.world.CreateObject("GSProgressionMgrAPI").AddComponent<GSProgressionMgrAPI>();
        lobby.world.CreateObject("GSBoxMgrAPI").AddComponent<GSBoxMgrAPI>();
        GSAuthenticateData account = LobbyFixture::Account({1, 2}, 500, 20, 90);
        account.leaguesData = {{0, 0}, {1, 0}, {2, 1}, {3, 0}};  // points 1..4 unlocked, 3 claimed
        account.heroesData[0].trophies = 40;
        account.heroesLeague = {{1, {{0, 0}, {1, 0}}}};
        lobby.SignIn(account);
        lobby.BuildLobby();
        lobby.lobby.manager->EnterLobby();
        lobby.Frames(0.1f);
        UISystem::Of(lobby.world).Press("UILobby/Screens/ScreenHome/Navigation/BtnProgression");
        lobby.Frames(0.1f);
        screen = lobby.lobby.manager->GetScreen<ScreenProgression>();
    }

    CheckPoint League(int index) {
        CheckPoint p;
        lobby.mirror->leagueConfigs->TryGetCheckPoint(index, p);
        return p;
    }
    std::size_t Sent(const std::string& key) const {
        std::size_t n = 0;
        for (const auto& call : backend->calls) n += call.key == key;
        return n;
    }
    void Deliver() { lobby.Frames(1.0f / 30); }
};

TEST_F(ProgressionFixture, HomeButtonOpensTheScreenWithTheLeagueTrack) {
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(lobby.lobby.manager->GetCurrentScreen(), screen);
    EXPECT_TRUE(screen->IsShown());
    ScrollView& list = *screen->tabLeaguesContent->list;
    EXPECT_EQ(list.itemCount(), static_cast<int>(lobby.mirror->leagueConfigs->checkPoints.size()));
    EXPECT_LT(list.rowsMade(), list.itemCount());
    // Row 1 shows point 1: unlocked and not claimed, so its claim button is up.
    auto* item = list.ItemAt(1)->gameObject().GetComponent<UIScreenProgressionItem>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->checkPoint.pointId, League(1).pointId);
    EXPECT_TRUE(item->btnReward->gameObject().activeSelf());
    // Row 3 was claimed on the server.
    auto* claimed = list.ItemAt(3)->gameObject().GetComponent<UIScreenProgressionItem>();
    EXPECT_TRUE(claimed->imgRewardClaim->gameObject().activeSelf());
    EXPECT_FALSE(claimed->btnReward->gameObject().activeSelf());

    // Back goes home.
    UISystem::Of(lobby.world).Press("UILobby/Screens/ScreenProgression/BtnBack");
    EXPECT_EQ(lobby.lobby.manager->GetCurrentScreen()->GetScreenType(), "ScreenHome");
    // The home screen's league panel opens it too.
    UISystem::Of(lobby.world).Press("UILobby/Screens/ScreenHome/League");
    EXPECT_EQ(lobby.lobby.manager->GetCurrentScreen(), screen);
}

TEST_F(ProgressionFixture, CoinRewardIsClaimedOnce) {
    // League point 1 of the content is a coin reward.
    const CheckPoint point = League(1);
    ASSERT_EQ(point.RewardKind(), 1);
    const int coins = lobby.mirror->userData->coin;

    std::vector<TrackClaim> answers;
    screen->GetLeagueReward(1, [&](const TrackClaim& c) { answers.push_back(c); });
    ASSERT_EQ(Sent("GET_REWARD_OF_LEAGUES"), 1u);
    EXPECT_EQ(backend->last().attributes["pointId"], 0);  // the server counts from 0
    // A second tap while the first is on its way sends nothing.
    screen->GetLeagueReward(1, [&](const TrackClaim& c) { answers.push_back(c); });
    EXPECT_EQ(Sent("GET_REWARD_OF_LEAGUES"), 1u);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].ok);

    backend->Answer(FakeBackendClient::Response(
        {{"statusCode", 200}, {"content", {{"rewardTypeId", 1}, {"rewardValue", point.rewardValue}}}}));
    Deliver();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[1].ok);
    EXPECT_EQ(lobby.mirror->userData->coin, coins + point.rewardValue);
    EXPECT_TRUE(League(1).isClamped);
    auto* item =
        screen->tabLeaguesContent->list->ItemAt(1)->gameObject().GetComponent<UIScreenProgressionItem>();
    EXPECT_TRUE(item->imgRewardClaim->gameObject().activeSelf());

    // Claimed now: refused on the client, nothing sent, nothing changed.
    screen->GetLeagueReward(1, [&](const TrackClaim& c) { answers.push_back(c); });
    EXPECT_EQ(Sent("GET_REWARD_OF_LEAGUES"), 1u);
    EXPECT_FALSE(answers.back().ok);
    EXPECT_EQ(answers.back().message, "This reward has already been claimed");
    EXPECT_EQ(lobby.mirror->userData->coin, coins + point.rewardValue);
}

TEST_F(ProgressionFixture, RefusedAndLockedClaimsChangeNothingButAMessage) {
    const GSUserData before = *lobby.mirror->userData;
    std::optional<TrackClaim> answer;
    auto keep = [&](const TrackClaim& c) { answer = c; };

    // Locked (point 5 is above the account's points): refused on the client.
    ASSERT_FALSE(League(5).isUnlocked);
    screen->GetLeagueReward(5, keep);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    EXPECT_NE(answer->message.find("trophies to unlock"), std::string::npos);
    EXPECT_EQ(Sent("GET_REWARD_OF_LEAGUES"), 0u);
    EXPECT_EQ(DialogManager::Ensure(lobby.world).ToastText(), answer->message);
    // The start entry and indexes past the track are no points.
    screen->GetLeagueReward(0, keep);
    EXPECT_EQ(answer->message, "There is no such reward");
    screen->GetLeagueReward(1000, keep);
    EXPECT_EQ(answer->message, "There is no such reward");

    // The server refuses: the point stays claimable, the account unchanged.
    answer.reset();
    screen->GetLeagueReward(2, keep);
    backend->Answer(FakeBackendClient::Response({{"statusCode", 403}}));
    Deliver();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->status, 403);
    EXPECT_FALSE(League(2).isClamped);
    EXPECT_EQ(lobby.mirror->userData->coin, before.coin);
    EXPECT_EQ(lobby.mirror->userData->gem, before.gem);
    EXPECT_FALSE(screen->ClaimPending(0, 2));

    // An error reply never reaches the callback: the claim is given up after its time-out.
    answer.reset();
    screen->GetLeagueReward(2, keep);
    backend->Answer(FakeBackendClient::Error({{"code", "INTERNAL"}}));
    Deliver();
    EXPECT_FALSE(answer);
    EXPECT_TRUE(screen->ClaimPending(0, 2));
    lobby.Frames(ScreenProgression::kClaimTimeout + 0.5f, 0.25f);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    EXPECT_FALSE(screen->ClaimPending(0, 2));
    EXPECT_FALSE(League(2).isClamped);
}

TEST_F(ProgressionFixture, BoxRewardOpensTheBoxItNames) {
    std::optional<TrackClaim> answer;
    screen->GetLeagueReward(2, [&](const TrackClaim& c) { answer = c; });
    // Box id 6 is the legendary box: kind 9, still a box.
    backend->Answer(FakeBackendClient::Response(
        {{"statusCode", 200}, {"content", {{"rewardTypeId", 4}, {"rewardValue", 6}}}}));
    Deliver();
    ASSERT_EQ(Sent("OPEN_BOX"), 1u);
    EXPECT_EQ(backend->last().attributes["boxID"], 6);
    EXPECT_EQ(backend->last().attributes["byGem"], 0);
    EXPECT_FALSE(answer) << "the claim answers once the box is open";
    EXPECT_TRUE(League(2).isClamped);

    GSUserData after = *lobby.mirror->userData;
    after.coin += 250;
    backend->Answer(FakeBackendClient::Response({{"statusCode", 200},
                                                 {"boxData", {{"boxId", 6}, {"coinReceived", 250}}},
                                                 {"playerData", nlohmann::json(after)}}));
    Deliver();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->ok);
    EXPECT_EQ(answer->kind, 9);
    EXPECT_TRUE(answer->boxOpened);
    EXPECT_EQ(answer->box.coinReceived, 250);
    EXPECT_EQ(lobby.mirror->userData->coin, after.coin);
    EXPECT_NE(answer->message.find("Legendary Box"), std::string::npos);
}

TEST_F(ProgressionFixture, MasteryCardRewardShowsTheHeroCardPopupCountingUp) {
    auto hero = lobby.mirror->heroesData->GetHeroData(HeroType(1));
    hero->gsData->heroCard = 7;
    screen->SelectTab(ScreenProgression::kTabMastery);
    lobby.Frames(0.1f);
    EXPECT_EQ(screen->tabMasteryContent->selectedHeroType, HeroType(1));
    EXPECT_GT(screen->tabMasteryContent->list->itemCount(), 2);

    // Mastery point 2 of hero 1 is unlocked (server point 1).
    std::optional<TrackClaim> answer;
    screen->GetMasteryReward(1, 2, [&](const TrackClaim& c) { answer = c; });
    ASSERT_EQ(Sent("GET_REWARD_LEAGUE_OF_HERO"), 1u);
    EXPECT_EQ(backend->last().attributes["pointId"], 1);
    EXPECT_EQ(backend->last().attributes["heroId"], 1);
    backend->Answer(FakeBackendClient::Response(
        {{"statusCode", 200}, {"content", {{"rewardTypeId", 3}, {"rewardValue", 3}, {"heroId", 1}}}}));
    Deliver();
    ASSERT_TRUE(answer && answer->ok);
    EXPECT_EQ(hero->gsData->heroCard, 10);
    CheckPoint p;
    lobby.mirror->masteryConfigs->TryGetCheckPoint(1, 2, p);
    EXPECT_TRUE(p.isClamped);

    auto* popup = lobby.lobby.manager->FindPopup<PopupOpenHeroCard>();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsShown());
    EXPECT_EQ(popup->cardsBefore, 7);
    EXPECT_EQ(popup->tmpHeroCardAmount->text(), "+3");
    lobby.Frames(0.5f);
    EXPECT_GT(popup->shownCards(), 7);
    EXPECT_LT(popup->shownCards(), 10);
    lobby.Frames(0.6f);
    EXPECT_EQ(popup->shownCards(), 10);
    lobby.Frames(1.5f);
    EXPECT_FALSE(popup->IsShown()) << "it closes itself";

    // Another hero restarts the list and follows that hero's trophies.
    screen->tabMasteryContent->list->SetOffset(300);
    screen->tabMasteryContent->ChangeHero(HeroType(2));
    EXPECT_FLOAT_EQ(screen->tabMasteryContent->list->offset(), 0);
    EXPECT_EQ(screen->tabMasteryContent->selectedHeroTrophies, 0);
    screen->GetMasteryReward(2, 1, [&](const TrackClaim& c) { answer = c; });
    EXPECT_FALSE(answer->ok) << "hero 2 has no unlocked points";
}

// The mastery tab shows the chosen hero's model from the lobby's pool, on a stage seen through
// the hero area; another hero replaces it (grey while locked); leaving the tab or the screen
// gives it back to the pool.
TEST_F(ProgressionFixture, MasteryTabShowsTheChosenHerosModel) {
    UIScreenProgressionTabMasteryContent& mastery = *screen->tabMasteryContent;
    EXPECT_EQ(mastery.ModelHero(), HeroType::None);  // the leagues tab is up
    screen->SelectTab(ScreenProgression::kTabMastery);
    lobby.Frames(0.1f);
    ASSERT_EQ(mastery.ModelHero(), HeroType(1));
    Ref<UIHeroModel> first = mastery.selectHero;
    ModelStage& stage = *mastery.heroStage;
    EXPECT_EQ(first->transform().parent(), &stage.spot->transform());
    EXPECT_TRUE(first->unlocked());
    EXPECT_TRUE(stage.Sees(first->transform().position() + glm::vec3(0, 0.9f, 0), 280.0f / 160.0f));
    const UISceneView* view = mastery.rtHero->gameObject().GetComponent<UISceneView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->cameraObject.get(), &stage.camera->gameObject());
    EXPECT_TRUE(mastery.rtHero->gameObject().activeInHierarchy());

    mastery.ChangeHero(HeroType(3));  // not owned
    lobby.Frames(0.05f);
    EXPECT_EQ(mastery.ModelHero(), HeroType(3));
    EXPECT_FALSE(mastery.selectHero->unlocked());
    EXPECT_FALSE(lobby.world.pools().IsSpawned(first->gameObject())) << "the first model went back";

    Ref<UIHeroModel> third = mastery.selectHero;
    screen->SelectTab(ScreenProgression::kTabLeagues);
    lobby.Frames(0.05f);
    EXPECT_EQ(mastery.ModelHero(), HeroType::None);
    EXPECT_FALSE(lobby.world.pools().IsSpawned(third->gameObject()));
    EXPECT_FALSE(mastery.gameObject().activeSelf());

    screen->SelectTab(ScreenProgression::kTabMastery);
    lobby.Frames(0.05f);
    EXPECT_EQ(mastery.ModelHero(), HeroType(1));  // the player's selected hero again
    UISystem::Of(lobby.world).Press("UILobby/Screens/ScreenProgression/BtnBack");
    lobby.Frames(0.05f);
    EXPECT_EQ(mastery.ModelHero(), HeroType::None);
}

}  // namespace
}  // namespace kestrel::test
