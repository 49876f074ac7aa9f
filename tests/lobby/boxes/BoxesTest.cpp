// The home screen's boxes on a fake backend: countdowns one at a time, the falling gem price,
// free opening of a ready box, the box-opening popup's order, and refusals that change nothing.
#include "tests/gameserver/FakeBackendClient.h"
#include "tests/lobby/home/LobbyFixture.h"

#include "data/BoxConfigs.h"
#include "flow/FlowLinks.h"
#include "foundation/KestrelConfig.h"
#include "lobby/boxes/BoxesLobby.h"
#include "lobby/boxes/HomeBoxes.h"
#include "lobby/boxes/PopupOpenBox.h"
#include "lobby/boxes/UIBoxMesh.h"
#include "lobby/boxes/UIBoxModel.h"
#include "lobby/boxes/UIOpenBox.h"
#include "lobby/framework/DialogManager.h"
#include "lobby/framework/UIManager.h"
#include "lobby/home/ScreenHome.h"
#include "lobby/home/UIBoxItem.h"
#include "platform/backend/BackendSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISceneView.h"
#include "platform/visual/Camera.h"
#include "showcase/ModelStage.h"
#include "showcase/UIHeroModel.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

constexpr std::int64_t kStart = 1'800'000'000;

struct Boxes : ::testing::Test, LobbyFixture {
    std::shared_ptr<FakeBackendClient> backend = std::make_shared<FakeBackendClient>();
    std::int64_t now = kStart;
    ScreenHome* home = nullptr;
    HomeBoxes* boxes = nullptr;

    // Signs in with `slots` ({boxId, countdown} per slot) and `gem` gems, and enters the lobby.
    void Enter(std::vector<std::pair<int, std::int64_t>> slots, int gem = 35,
               std::vector<std::int32_t> owed = {}) {
        world.AddSystem<BackendSystem>(backend);
        FlowLinks::Of(world).wallClockSeconds = [this] { return now; };
        GSAuthenticateData account = Account({1, 2}, 1200, gem);
        for (std::size_t i = 0; i < slots.size(); ++i)
            account.boxesData.push_back({slots[i].first, int(i), std::int32_t(slots[i].second), false});
        account.pendingBoxes = std::move(owed);
        SignIn(account);
        heroTemplates = HeroTemplateConfigs::Load(ContentLoader::DefaultDir());
        LobbyOptions options;
        BoxesLobby::Configure(options);
        lobby = LobbyBuilder::Build(world, heroTemplates.heroes, std::move(options));
        lobby.manager->EnterLobby();
        Frames(0.1f);
        home = lobby.manager->GetScreen<ScreenHome>();
        ASSERT_NE(home, nullptr);
        boxes = home->gameObject().GetComponent<HomeBoxes>();
        ASSERT_NE(boxes, nullptr);
    }
    UIBoxItem& Slot(int i) { return *home->boxItems[std::size_t(i)]; }
    // The last request with this key, or null.
    const FakeBackendClient::Call* Last(const std::string& key) const {
        for (auto it = backend->calls.rbegin(); it != backend->calls.rend(); ++it)
            if (it->key == key) return &*it;
        return nullptr;
    }
    std::size_t Count(const std::string& key) const {
        std::size_t n = 0;
        for (const auto& c : backend->calls) n += c.key == key;
        return n;
    }
    void Reply(nlohmann::json response) {
        backend->Answer(FakeBackendClient::Response(std::move(response)));
        Frames(0.05f);
    }
    GSUserData Player(int coin, int gem) const {
        GSUserData user = *mirror->UserData();
        user.coin = coin;
        user.gem = gem;
        return user;
    }
    PopupOpenBox* Popup() const { return lobby.manager->FindPopup<PopupOpenBox>(); }
    // Taps the popup through; the rewards in the order shown.
    std::vector<std::string> PlayPopup() {
        PopupOpenBox* popup = Popup();
        std::vector<std::string> shown;
        if (!popup || !popup->PressOpen()) return shown;
        Frames(2.0f);
        while (popup->stage() == PopupOpenBox::Stage::Rewards) {
            shown.push_back(PopupOpenBox::RewardName(popup->shownRewards().back()));
            popup->PressReward();
            Frames(0.1f);
        }
        return shown;
    }
};

TEST_F(Boxes, AReadyBoxOpensForFreeAndThePopupPlaysItsRewardsInOrder) {
    Enter({{1, kStart - 15 * 60}, {2, 0}});  // the wood box's 15 minutes are over: ready
    EXPECT_EQ(Slot(0).state(), UIBoxItem::State::Ready);
    EXPECT_EQ(Slot(1).state(), UIBoxItem::State::Available);
    boxes->OnSlotClicked(Slot(0));
    const auto* call = Last("OPEN_BOX");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->attributes, (nlohmann::json{{"boxID", 101}, {"index", 0}, {"byGem", 0}}));

    const int cardsBefore = mirror->heroesData->GetHeroData(HeroType::Tom)->gsData->heroCard;
    GSOpenBox contents{1, 25, 1, 3, 5, 2};  // coins, cards of hero 1, new hero 3, 5 cards, 2 gems
    Reply({{"statusCode", 200}, {"boxData", contents}, {"playerData", Player(1225, 37)}});
    EXPECT_EQ(Slot(0).state(), UIBoxItem::State::Empty);
    EXPECT_EQ(mirror->boxConfigs->GetGSBoxData(0).boxId, 0);
    EXPECT_EQ(mirror->UserData()->coin, 1225);
    PopupOpenBox* popup = Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->stage(), PopupOpenBox::Stage::Box);
    EXPECT_TRUE(popup->uiBoxModel);
    EXPECT_EQ(popup->tmpRewardAmount->text(), "");
    // Under the box, a chip per reward, left to right in the order they come.
    std::vector<std::pair<std::string, float>> chips;
    for (Text* t :
         {popup->tmpNewHero.get(), popup->tmpHeroCard.get(), popup->tmpGem.get(), popup->tmpCoin.get()})
        if (t->gameObject().activeInHierarchy())
            chips.emplace_back(t->text(),
                               RectTransform::Of(t->transform().parent()->gameObject()).anchoredPosition().x);
    ASSERT_EQ(chips.size(), 4u);
    EXPECT_EQ(chips[1].first, "Tom x5");
    EXPECT_EQ(chips[2].first, "2");
    EXPECT_EQ(chips[3].first, "25");
    for (std::size_t i = 1; i < chips.size(); ++i) EXPECT_LT(chips[i - 1].second, chips[i].second);
    EXPECT_NEAR(chips.front().second, -chips.back().second, 1e-3f) << "the row is centred under the box";
    EXPECT_FALSE(popup->imgHeroCardIcon->sprite.empty());

    ASSERT_TRUE(popup->PressOpen());
    EXPECT_FALSE(popup->PressOpen());  // the box opens once
    Frames(0.5f);
    EXPECT_EQ(popup->stage(), PopupOpenBox::Stage::Opening);
    Frames(1.5f);
    ASSERT_EQ(popup->stage(), PopupOpenBox::Stage::Rewards);
    EXPECT_EQ(popup->tmpRewardAmount->text(), "3");
    std::vector<std::string> shown;
    while (popup->stage() == PopupOpenBox::Stage::Rewards) {
        shown.push_back(PopupOpenBox::RewardName(popup->shownRewards().back()));
        // The new hero's card shows the hero's model from the lobby's pool, only while it is up.
        ASSERT_EQ(bool(popup->rewardHeroModel), shown.back() == "hero") << shown.back();
        if (shown.back() == "hero") {
            EXPECT_EQ(popup->rewardHeroModel->heroType, HeroType::Guzo);
        }
        if (shown.back() == "heroCard") {
            Frames(1.2f);  // the count-up reaches the received cards
            EXPECT_EQ(popup->HeroCardCounter().substr(0, popup->HeroCardCounter().find('/')),
                      std::to_string(cardsBefore + 5));
        }
        popup->PressReward();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"hero", "heroCard", "gems", "coins"}));
    EXPECT_EQ(popup->stage(), PopupOpenBox::Stage::Summary);
    // The hero rewards reach the mirror when the popup closes.
    EXPECT_FALSE(mirror->heroesData->GetHeroData(HeroType::Guzo)->hasData);
    ASSERT_TRUE(popup->PressBack());
    EXPECT_EQ(popup->stage(), PopupOpenBox::Stage::Closed);
    EXPECT_TRUE(mirror->heroesData->GetHeroData(HeroType::Guzo)->hasData);
    EXPECT_EQ(mirror->heroesData->GetHeroData(HeroType::Tom)->gsData->heroCard, cardsBefore + 5);
}

TEST_F(Boxes, OneCountdownAtATimeAndARefusalChangesNothing) {
    Enter({{1, 0}, {2, 0}});
    boxes->OpenBox(Slot(1).data);
    EXPECT_TRUE(boxes->uiOpenBox->OffersCountdown());
    boxes->uiOpenBox->Hide();

    // Refused: the slot stays available, a message says so.
    bool answered = false, ok = true;
    boxes->CountdownBox(Slot(0).data, [&](bool o, nlohmann::json) { answered = true, ok = o; });
    EXPECT_EQ(Last("COUNTDOWN_BOX_OPEN")->attributes, (nlohmann::json{{"boxId", 1}, {"index", 0}}));
    Reply({{"statusCode", 409}});
    EXPECT_TRUE(answered);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Slot(0).state(), UIBoxItem::State::Available);
    EXPECT_EQ(mirror->boxConfigs->GetGSBoxData(0).countdown, 0);
    EXPECT_NE(DialogManager::Ensure(world).ToastText().find("refused"), std::string::npos);

    boxes->CountdownBox(Slot(0).data);
    Reply({{"statusCode", 200}, {"content", kStart}});
    EXPECT_EQ(Slot(0).state(), UIBoxItem::State::Open);
    EXPECT_EQ(mirror->boxConfigs->GetGSBoxData(0).countdown, kStart);
    Frames(0.05f);
    EXPECT_EQ(Slot(0).txtDetail->text(), "0h15m");
    // While it runs, the other box's panel offers only gems.
    boxes->OpenBox(Slot(1).data);
    EXPECT_FALSE(boxes->uiOpenBox->OffersCountdown());
    Frames(0.05f);
    EXPECT_FALSE(boxes->uiOpenBox->btnTime->gameObject().activeSelf());
    EXPECT_TRUE(boxes->uiOpenBox->btnGem->gameObject().activeSelf());
    // Exactly 15 minutes later the box is ready, not open, and the countdown is free again.
    now = kStart + 15 * 60;
    Frames(0.05f);
    EXPECT_EQ(Slot(0).state(), UIBoxItem::State::Ready);
    EXPECT_TRUE(boxes->uiOpenBox->OffersCountdown());
}

TEST_F(Boxes, TheGemPriceFallsWithTheTimeLeftAndTooFewGemsAsksNothing) {
    // The bronze box: 60 minutes, 30 gems; started half an hour ago.
    Enter({{2, kStart - 30 * 60}}, 14);
    Frames(0.05f);
    EXPECT_EQ(Slot(0).tmpOpenBoxGem->text(), "15");
    EXPECT_EQ(Slot(0).txtDetail->text(), "0h30m");
    nlohmann::json answer;
    bool ok = true;
    boxes->OpenBoxWithGem(Slot(0).data, [&](bool o, nlohmann::json a) { ok = o, answer = a; });
    EXPECT_FALSE(ok);
    EXPECT_EQ(answer["price"], 15);
    EXPECT_EQ(Count("OPEN_BOX"), 0u);
    // The shop's more-gems popup instead of a request.
    PopupBase* moreGems = lobby.manager->FindPopup("PopupMoreGems");
    ASSERT_NE(moreGems, nullptr);
    EXPECT_TRUE(moreGems->IsShown());

    mirror->UserData()->gem = 15;
    boxes->OpenBoxWithGem(Slot(0).data);
    EXPECT_EQ(Last("OPEN_BOX")->attributes, (nlohmann::json{{"boxID", 102}, {"index", 0}, {"byGem", 1}}));
    Reply({{"statusCode", 402}});  // refused: nothing changes, no popup
    EXPECT_EQ(mirror->boxConfigs->GetGSBoxData(0).boxId, 2);
    EXPECT_EQ(mirror->UserData()->gem, 15);
    EXPECT_TRUE(Popup() == nullptr || !Popup()->IsShown());
}

TEST_F(Boxes, BoxesOwedFromBeforeOpenOneAfterTheOtherOnLobbyEntry) {
    Enter({}, 35, {4, 1});
    ASSERT_EQ(Count("OPEN_BOX"), 1u);
    EXPECT_EQ(Last("OPEN_BOX")->attributes, (nlohmann::json{{"boxID", 4}, {"index", 0}, {"byGem", 0}}));
    Reply({{"statusCode", 200}, {"boxData", GSOpenBox{4, 40, 0, 0, 0, 0}}, {"playerData", Player(1240, 35)}});
    EXPECT_EQ(Popup()->popupData.boxId, 4);
    EXPECT_EQ(mirror->UserData()->coin, 1240);
    EXPECT_EQ(Count("OPEN_BOX"), 1u);  // the next waits for this one's popup
    EXPECT_EQ(PlayPopup(), std::vector<std::string>{"coins"});
    Popup()->PressBack();
    ASSERT_EQ(Count("OPEN_BOX"), 2u);
    EXPECT_EQ(Last("OPEN_BOX")->attributes["boxID"], 1);
    EXPECT_TRUE(mirror->pendingBoxes.empty());
}

TEST_F(Boxes, PopupWithOneRewardOrNoneAndABoxWithoutAModel) {
    Enter({});
    // Only coins, from a box id the models do not cover: no model, one reward, "0" left after it.
    PopupOpenBox* popup = boxes->ShowOpened(GSOpenBox{99, 25, 0, 0, 0, 0});
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->uiBoxModel);
    EXPECT_TRUE(popup->tmpCoin->gameObject().activeInHierarchy());
    EXPECT_EQ(RectTransform::Of(popup->tmpCoin->transform().parent()->gameObject()).anchoredPosition().x,
              0.0f);
    for (Text* none : {popup->tmpGem.get(), popup->tmpHeroCard.get(), popup->tmpNewHero.get()})
        EXPECT_FALSE(none->gameObject().activeInHierarchy()) << "no chip for what the box does not hold";
    EXPECT_EQ(PlayPopup(), std::vector<std::string>{"coins"});
    EXPECT_EQ(popup->stage(), PopupOpenBox::Stage::Summary);
    popup->PressBack();
    popup = boxes->ShowOpened(GSOpenBox{0, 25, 0, 0, 0, 0});  // box id 0: below the range
    EXPECT_FALSE(popup->uiBoxModel);
    popup->PressOpen();
    Frames(1.0f);
    EXPECT_EQ(popup->tmpRewardAmount->text(), "0");
    popup->PressReward();
    popup->PressBack();

    // Nothing in the box: from the broken box straight to the summary, after the box's events.
    popup = boxes->ShowOpened(GSOpenBox{6, 0, 0, 0, 0, 0});
    ASSERT_TRUE(popup->uiBoxModel);
    Ref<UIBoxModel> model = popup->uiBoxModel;
    popup->PressOpen();
    Frames(1.2f);
    ASSERT_TRUE(model);  // broken, not yet gone
    EXPECT_EQ(model->events, (std::vector<std::string>{"open_box_drop", "open_box_shake", "open_box_break"}));
    Frames(1.0f);
    EXPECT_FALSE(model);
    EXPECT_EQ(popup->stage(), PopupOpenBox::Stage::Summary);
    EXPECT_TRUE(popup->shownRewards().empty());

    // Cards for a hero at the top level: the bar is full, with no next requirement to divide by.
    mirror->heroesData->GetHeroData(HeroType::Tom)->gsData->heroLevel = 999;
    popup->PressBack();
    popup = boxes->ShowOpened(GSOpenBox{1, 0, 1, 0, 4, 0});
    popup->PressOpen();
    Frames(3.0f);
    ASSERT_EQ(popup->stage(), PopupOpenBox::Stage::Rewards);
    EXPECT_FLOAT_EQ(popup->itemRewardHeroCard.imgBar->fillAmount(), 1.0f);
    EXPECT_TRUE(popup->itemRewardHeroCard.objFull->activeSelf());
}

// The 3-D box: a chest of its kind on the popup's stage, seen through the view at the box
// anchor; it drops (dust on at the landing), shakes once opened and bursts (sparks on, the lid
// flying off), raising its three events once each, in order; the particles stay off until then.
TEST_F(Boxes, TheBoxDropsOnItsStageThenShakesAndBreaks) {
    Enter({});
    PopupOpenBox* popup = boxes->ShowOpened(GSOpenBox{4, 25, 0, 0, 0, 0});
    ASSERT_NE(popup, nullptr);
    Ref<UIBoxModel> model = popup->uiBoxModel;
    ASSERT_TRUE(model);
    ModelStage* stage = popup->boxStage.get();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(model->boxType, BoxType::Gold);
    EXPECT_EQ(model->objBody->GetComponent<UIBoxMesh>()->color(), UIBoxModel::LookOf(BoxType::Gold).wood);
    EXPECT_NE(UIBoxModel::LookOf(BoxType::Gold).wood, UIBoxModel::LookOf(BoxType::Wood).wood);
    EXPECT_EQ(model->transform().parent(), &stage->spot->transform());
    const UISceneView* view = popup->boxParent->gameObject().GetComponent<UISceneView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->cameraObject.get(), &stage->camera->gameObject());
    EXPECT_FALSE(stage->camera->enabled());
    EXPECT_FALSE(model->showParticles || model->openParticles);
    EXPECT_FALSE(model->objDropParticles->activeSelf());
    EXPECT_FALSE(model->objOpenParticles->activeSelf());

    Frames(0.05f);
    EXPECT_GT(model->DropHeight(), 1.0f);  // falling from above
    EXPECT_TRUE(model->events.empty());
    Frames(UIBoxModel::kDropSeconds);
    EXPECT_TRUE(model->IsDrop);
    EXPECT_NEAR(model->DropHeight(), 0.0f, 1e-4f);
    EXPECT_EQ(model->events, std::vector<std::string>{"open_box_drop"});
    EXPECT_TRUE(model->objDropParticles->activeSelf());
    EXPECT_FALSE(model->objOpenParticles->activeSelf());
    EXPECT_TRUE(stage->Sees(model->objBody->transform().position() + glm::vec3(0, 0.5f, 0)));
    Frames(1.0f);
    EXPECT_EQ(model->events.size(), 1u);  // standing, it waits for the tap

    const glm::vec3 lidClosed = model->objLid->transform().position();
    ASSERT_TRUE(popup->PressOpen());
    Frames(0.3f);
    EXPECT_EQ(model->events, (std::vector<std::string>{"open_box_drop", "open_box_shake"}));
    EXPECT_GT(glm::length(model->objBody->transform().localEulerAngles()), 0.1f) << "it shakes";
    EXPECT_FALSE(model->IsBreak);
    Frames(UIBoxModel::kShakeSeconds);
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->IsBreak);
    EXPECT_EQ(model->events, (std::vector<std::string>{"open_box_drop", "open_box_shake", "open_box_break"}));
    EXPECT_TRUE(model->objOpenParticles->activeSelf());
    Frames(0.2f);
    EXPECT_GT(model->objLid->transform().position().y, lidClosed.y + 0.2f) << "the lid flies off";
    Frames(1.0f);
    EXPECT_FALSE(model);  // gone once the pieces settled
    EXPECT_EQ(popup->stage(), PopupOpenBox::Stage::Rewards);
}

// UPDATE_GS_BOX: each slot re-reads its record from the box configuration by its index and looks
// its kind up again before every refresh; without it a slot shows what it was given.
TEST_F(Boxes, WithUpdateGsBoxASlotFollowsTheConfigurationEveryFrame) {
    Enter({{1, 0}, {0, 0}});
    BoxConfigs& configs = *mirror->boxConfigs;
    ASSERT_EQ(Slot(1).state(), UIBoxItem::State::Empty);
    configs.SetGSBoxData(1, GSBoxData{4, 1, 0, false});
    Frames(0.1f);
    EXPECT_EQ(Slot(1).state(), UIBoxItem::State::Empty) << "the setting is off";

    KestrelConfig::Of(world)->UPDATE_GS_BOX = true;
    Frames(0.05f);
    EXPECT_EQ(Slot(1).state(), UIBoxItem::State::Available);
    EXPECT_EQ(Slot(1).txtName->text(), "Gold box");
    ASSERT_NE(Slot(1).boxData(), nullptr);
    EXPECT_EQ(Slot(1).boxData()->boxId, 4);

    // Another kind in the same slot, its countdown started: looked up again, and open.
    configs.SetGSBoxData(1, GSBoxData{2, 1, std::int32_t(now - 60), false});
    Frames(0.05f);
    EXPECT_EQ(Slot(1).txtName->text(), "Bronze box");
    EXPECT_EQ(Slot(1).state(), UIBoxItem::State::Open);

    // A box that has just arrived drops in once; the configuration's flag is cleared.
    configs.SetGSBoxData(2, GSBoxData{3, 2, 0, true});
    Frames(0.05f);
    EXPECT_EQ(Slot(2).state(), UIBoxItem::State::Available);
    EXPECT_FALSE(configs.GetGSBoxData(2).show);
    EXPECT_TRUE(Slot(2).objNew->activeSelf());
    EXPECT_LT(Slot(2).imgBox->transform().localScale().x, 0.9f) << "dropping in";
    Frames(1.0f);
    EXPECT_FLOAT_EQ(Slot(2).imgBox->transform().localScale().x, 1.0f);

    // A kind the table does not have: the slot reads as empty; slot 0 kept its own record.
    configs.SetGSBoxData(1, GSBoxData{77, 1, 0, false});
    Frames(0.05f);
    EXPECT_EQ(Slot(1).state(), UIBoxItem::State::Empty);
    EXPECT_EQ(Slot(0).txtName->text(), "Wood box");
}

}  // namespace
}  // namespace kestrel::test
