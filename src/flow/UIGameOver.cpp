/*
 * Shows the end of a battle in two panels, first the defeat or victory and then the rewards, while
 * the result is sent to the backend. ShowDefeat and ShowVictory build the screen and fill it in;
 * Start then requests the result for yourRank and plays the entrance. Continue leaves the room and
 * waits behind the loading screen for the backend's record, after which ShowRewards fills in the
 * figures. The record gsBattleEndData is shared by all these steps, and its isEmpty flag means
 * that no answer has come yet. The flags leaving_, refused_ and dialogOpen_ keep late answers,
 * timeouts and repeated clicks from acting twice.
 */
#include "flow/UIGameOver.h"

#include "battle/IBattleCharacter.h"
#include "data/BoxConfigs.h"
#include "flow/BattleResults.h"
#include "flow/FlowLinks.h"
#include "flow/FlowUI.h"
#include "flow/LoadingMgr.h"
#include "flow/NetworkMgr.h"
#include "foundation/Constant.h"
#include "foundation/EnumNames.h"
#include "foundation/KestrelConfig.h"
#include "gameserver/UIDataMgr.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/UISystem.h"
#include "showcase/ModelStage.h"
#include "showcase/UIHeroModel.h"
#include "showcase/UIHeroModels.h"

#include <fmt/format.h>

namespace kestrel {

namespace {

// OnClickContinue shifts the reward content left by this much, and ShowRewards slides it back to
// the centre.
constexpr float kRewardPanelWidth = 1920.0f;

// The group's object stays active while hidden, so raycasts and interaction are switched off too;
// transparent buttons would otherwise still take clicks.
void SetShown(CanvasGroup* group, bool shown) {
    if (!group) return;
    group->SetAlpha(shown ? 1.0f : 0.0f);
    group->blocksRaycasts = shown;
    group->interactable = shown;
}

// The slot is looked up by the type itself, which is what the cast relies on; an empty slot gives
// null.
template <class T>
T* Registered(World& world) {
    return static_cast<T*>(world.SingletonSlot(typeid(T)).get());
}

// The world's hero display models for its result screens.
struct ResultHeroModels {
    std::shared_ptr<const TemplateConfigs> table;
};

// A figure with its caption above it: "TROPHIES" or "COINS" over the icon and the value.
Text& Figure(RectTransform& parent, const std::string& name, glm::vec2 at, const std::string& caption,
             const std::string& icon, Color color) {
    RectTransform& group = UIKit::Centered(parent, name, at, {440, 150});
    UIKit::AddText(UIKit::Centered(group, "Caption", {0, 50}, {440, 44}), caption, 34,
                   Color{0.75f, 0.8f, 0.9f, 1});
    UIKit::AddImage(UIKit::Centered(group, "Icon", {-120, -25}, {86, 86}), color, icon, false)
        .preserveAspect = true;
    Text& value = UIKit::AddText(UIKit::Centered(group, "Value", {60, -25}, {260, 90}), "", 70, color);
    // Left alignment keeps the number beside its icon whatever its length.
    value.alignment = Text::Alignment::MiddleLeft;
    return value;
}

}  // namespace

void UIGameOver::SetHeroModels(World& world, std::shared_ptr<const TemplateConfigs> table) {
    // Create copies this table into the new screen, so it has to be set before the screen is made;
    // a screen already open keeps the one it has.
    world.GetOrAddService<ResultHeroModels>().table = std::move(table);
}

UIGameOver* UIGameOver::Of(World& world) {
    return world.FindObjectOfType<UIGameOver>(true);
}

UIGameOver& UIGameOver::Create(World& world) {
    // One result screen exists at a time: an earlier one is destroyed, and its OnDestroy takes its
    // model stages along.
    if (UIGameOver* old = Of(world)) ::kestrel::Destroy(old->gameObject());
    RectTransform& root = flowui::Canvas(world, "UIGameOver", kSortingOrder);
    GameObject& object = root.gameObject();
    object.transform().SetPosition({0, -100, 0});

    RectTransform& end = UIKit::Stretch(root, "GameEnd");
    CanvasGroup& endGroup = end.gameObject().AddComponent<CanvasGroup>();
    end.gameObject().AddComponent<Image>().SetColor(Color{0, 0, 0, 0.55f});
    RectTransform& resultRt = UIKit::Centered(end, "TxtResult", {0, 260}, {1200, 140});
    Text& result = UIKit::AddText(resultRt, "", 110);
    Text& rank = UIKit::AddText(UIKit::Centered(end, "TxtRank", {0, 120}, {1000, 80}), "", 64);
    // The killer group: its name over its hero, standing in the panel.
    RectTransform& killer = UIKit::Centered(end, "Killer", {0, -100}, {1000, 280});
    Text& killerText = UIKit::AddText(UIKit::Centered(killer, "TxtKiller", {0, 110}, {1000, 60}), "", 44,
                                      Color{0.9f, 0.9f, 0.95f, 1});
    RectTransform& killerHolder = UIKit::Centered(killer, "KillerHero", {0, -35}, {320, 230});
    Button& next = flowui::MakeButton(end, "BtnContinue", "Continue", {0, -300}, {360, 100},
                                      Color{0.2f, 0.62f, 0.3f, 1});

    RectTransform& reward = UIKit::Stretch(root, "GameResult");
    CanvasGroup& rewardGroup = reward.gameObject().AddComponent<CanvasGroup>();
    reward.gameObject().AddComponent<Image>().SetColor(Color{0.06f, 0.08f, 0.14f, 0.96f});
    RectTransform& content = UIKit::Centered(reward, "Content", {0, 0}, {1400, 900});
    UIKit::AddText(UIKit::Centered(content, "Title", {0, 360}, {1200, 100}), "REWARDS", 80,
                   Color{1.0f, 0.8f, 0.2f, 1});
    Text& yourRank = UIKit::AddText(UIKit::Centered(content, "TxtYourRank", {0, 240}, {800, 100}), "", 90);
    // The own hero on the left; the trophies and coins won, each with its caption and icon; the box.
    RectTransform& rewardHolder = UIKit::Centered(content, "RewardHero", {-460, -40}, {400, 460});
    Text& trophies =
        Figure(content, "Trophies", {20, 90}, "TROPHIES", "lobby/trophy", Color{1.0f, 0.85f, 0.3f, 1});
    Text& gold = Figure(content, "Coins", {20, -100}, "COINS", "lobby/coin", Color{1.0f, 0.95f, 0.5f, 1});
    UIKit::AddText(UIKit::Centered(content, "BoxCaption", {480, 140}, {300, 44}), "BOX", 34,
                   Color{0.75f, 0.8f, 0.9f, 1});
    Image& box =
        UIKit::Centered(content, "ImgBoxIcon", {480, -10}, {220, 220}).gameObject().AddComponent<Image>();
    box.SetColor(Color{0, 0, 0, 0.75f});
    box.preserveAspect = true;
    Button& home =
        flowui::MakeButton(content, "BtnHome", "Home", {-220, -360}, {360, 100}, Color{0.25f, 0.4f, 0.7f, 1});
    Button& again = flowui::MakeButton(content, "BtnBattleAgain", "Battle again", {220, -360}, {360, 100},
                                       Color{0.95f, 0.62f, 0.12f, 1});

    UIGameOver& screen = object.AddComponent<UIGameOver>();
    // With no table set the screen still works, but ShowModel logs an error in place of a hero.
    if (auto* models = world.GetService<ResultHeroModels>()) screen.uiheroesConfig = models->table;
    ModelStage& killerStage = ModelStage::Create(world, "UIGameOverKillerStage");
    killerStage.AddView(killerHolder);
    // The stages are objects of their own, not children of the canvas, so each needs its own
    // protection from the scene change that Continue makes.
    world.scenes().DontDestroyOnLoad(killerStage.gameObject());
    ModelStage& rewardStage = ModelStage::Create(world, "UIGameOverRewardStage");
    rewardStage.AddView(rewardHolder);
    world.scenes().DontDestroyOnLoad(rewardStage.gameObject());
    screen.killerStage = Ref<ModelStage>(&killerStage);
    screen.rewardStage = Ref<ModelStage>(&rewardStage);
    screen.transKiller = killer;
    screen.canvasGameEnd = endGroup;
    screen.canvasGameResult = rewardGroup;
    screen.txtResult = result;
    screen.txtRank = rank;
    screen.txtKiller = killerText;
    screen.objKiller = killer.gameObject().ref();
    screen.txtYourRank = yourRank;
    screen.txtTrophies = trophies;
    screen.txtGold = gold;
    screen.imgBoxIcon = box;
    screen.transResultLabel = resultRt;
    screen.transRewardContent = content;
    screen.objBattleAgain = again.gameObject().ref();
    screen.btnContinue = next;
    screen.btnHome = home;
    screen.btnBattleAgain = again;
    // The buttons hold a Ref, so a click delivered after the screen is destroyed does nothing.
    Ref<UIGameOver> self(&screen);
    next.onClick.Add([self] {
        if (self) self->OnClickContinue();
    });
    home.onClick.Add([self] {
        if (self) self->ClickHome();
    });
    again.onClick.Add([self] {
        if (self) self->OnClickBattleAgain();
    });
    // Both panels start hidden; Initiate shows the first one, and the rewards follow after
    // Continue.
    SetShown(&endGroup, false);
    SetShown(&rewardGroup, false);
    // The screen has to outlive the battle scene, since Continue loads the empty scene beneath it.
    // From here on it goes away only when it is destroyed explicitly.
    world.scenes().DontDestroyOnLoad(object);
    return screen;
}

UIGameOver& UIGameOver::ShowDefeat(World& world, int rank, IBattleCharacter* killer) {
    UIGameOver& screen = Create(world);
    // Initiate follows creation directly, because the result that Start requests is sent for the
    // yourRank set there.
    screen.Initiate(rank, killer);
    return screen;
}

UIGameOver& UIGameOver::ShowVictory(World& world, HeroType hero) {
    UIGameOver& screen = Create(world);
    screen.Initiate(hero);
    return screen;
}

void UIGameOver::Initiate(int rank, IBattleCharacter* killer) {
    SetShown(canvasGameEnd.get(), true);
    // The rank is held in one byte, so it is clamped before the cast: 300 becomes 255 and -1
    // becomes 0, where a plain cast would wrap round.
    yourRank = static_cast<std::uint8_t>(std::clamp(rank, 0, 255));
    victory_ = false;
    // A defeat may have no killer; the whole group is then hidden and any model in it removed.
    hasKiller_ = killer != nullptr;
    if (killer) {
        // The name is copied while the killer is at hand, as the character itself is not kept by
        // the screen.
        killerName_ = killer->BattleDisplayName();
        if (GameObject* group = objKiller.get()) group->SetActive(true);
        if (Text* text = txtKiller.get())
            text->SetText(fmt::format("Killed by: {0}", RichText::Escape(killerName_)));
        ShowModel(killerStage, killerModel, killer->BattleHero());
    } else {
        killerName_.clear();
        if (GameObject* group = objKiller.get()) group->SetActive(false);
        ShowModel(killerStage, killerModel, HeroType::None);
    }
    if (Text* text = txtResult.get()) text->SetText("<color=#D24141>Defeated</color>");
    if (Text* text = txtRank.get())
        text->SetText(fmt::format("<color=#FFFF00>Rank: #{0}</color>", int(yourRank)));
    UISystem::Of(world()).SetInputEnabled(true);
}

// A victory is rank 1 by definition. The killer group is reused to show the winner's own hero,
// with its caption left empty.
void UIGameOver::Initiate(HeroType hero) {
    SetShown(canvasGameEnd.get(), true);
    transform().SetLocalPosition({0, -100, 0});
    transform().SetLocalScale(glm::vec3(1.0f));
    yourRank = 1;
    victory_ = true;
    hasKiller_ = false;
    killerName_.clear();
    if (Text* text = txtResult.get()) text->SetText("<color=#FFC700>Victory</color>");
    if (Text* text = txtRank.get()) text->SetText(fmt::format("<color=#FFFF00>Rank: #{0}</color>", 1));
    if (GameObject* group = objKiller.get()) group->SetActive(true);
    if (Text* text = txtKiller.get()) text->SetText("");
    ShowModel(killerStage, killerModel, hero);
    UISystem::Of(world()).SetInputEnabled(true);
}

// Replaces the model on a stage. The old one goes first in every case, so passing HeroType::None
// simply clears the stage.
void UIGameOver::ShowModel(Ref<ModelStage>& stage, Ref<UIHeroModel>& shown, HeroType hero) {
    if (UIHeroModel* old = shown.get()) ::kestrel::Destroy(old->gameObject());
    // Reset at once, so the early returns below leave no reference to the destroyed model.
    shown = Ref<UIHeroModel>();
    ModelStage* on = stage.get();
    if (!on || hero == HeroType::None) return;
    if (!uiheroesConfig) {
        Log::Error("Missing hero ui :{0}", ToString(hero));
        return;
    }
    UIHeroModel* model = UIHeroModels::BuildModel(world(), *uiheroesConfig, hero);
    if (!model) return;
    on->Place(model->gameObject());
    model->OnInit(true);
    shown = Ref<UIHeroModel>(model);
}

HeroType UIGameOver::KillerModelHero() const {
    const UIHeroModel* model = killerModel.get();
    // A model already marked for destruction counts as none, even while the reference still finds
    // it.
    return model && !model->destroying() ? model->heroType : HeroType::None;
}

HeroType UIGameOver::RewardModelHero() const {
    const UIHeroModel* model = rewardModel.get();
    return model && !model->destroying() ? model->heroType : HeroType::None;
}

void UIGameOver::OnDestroy() {
    // The stages survive scene changes and do not hang below this object, so they would stay
    // behind if they were not destroyed here.
    for (Ref<ModelStage>* stage : {&killerStage, &rewardStage})
        if (ModelStage* s = stage->get()) ::kestrel::Destroy(s->gameObject());
}

std::string UIGameOver::ResultText() const {
    return txtResult ? txtResult->plainText() : std::string();
}
std::string UIGameOver::RankText() const {
    return txtRank ? txtRank->plainText() : std::string();
}

bool UIGameOver::RewardsShown() const {
    const CanvasGroup* group = canvasGameResult.get();
    // SetShown sets the alpha to exactly 0 or 1; the margin only avoids comparing floats for
    // equality.
    return group && group->alpha() > 0.99f;
}

void UIGameOver::Start() {
    KestrelConfig* settings = KestrelConfig::Of(world());
    // The mode is read before RequestResult, which uses it to choose between registering an
    // account and sending a result.
    gameMode = settings ? settings->GAME_MODE : GameMode::NONE;
    if (GameObject* again = objBattleAgain.get()) again->SetActive(gameMode != GameMode::BATTLE_TUTORIAL);
    RequestResult();
    // Appearance: the label flies in from the right, grows back to size and rises.
    TweenSystem& tweens = TweenSystem::Of(world());
    if (CanvasGroup* group = canvasGameEnd.get()) {
        group->SetAlpha(0);
        tweens.Fade(*group, 1.0f, 1.0f);
    }
    if (RectTransform* label = transResultLabel.get()) {
        // The resting place is noted before the label is moved 2000 units to the right, as the
        // callback below puts it back there.
        const glm::vec2 rest = label->anchoredPosition();
        label->SetAnchoredPosition({rest.x + 2000.0f, rest.y});
        Ref<RectTransform> labelRef(label);
        Sequence sequence = tweens.CreateSequence();
        sequence.AppendCallback([labelRef, rest] {
            if (!labelRef) return;
            labelRef->SetAnchoredPosition(rest);
            labelRef->transform().SetLocalScale(glm::vec3(1.5f));
        });
        sequence.Append(tweens.Scale(label->transform(), 1.0f, 0.35f));
        sequence.AppendInterval(0.3f);
        // The target is 420 - 140 = 280. Create places the label at 260, so it rises by 20.
        sequence.Append(tweens.AnchorPosY(*label, 420.0f - 140.0f, 0.3f));
        // Then the killer group slides in from the left.
        if (RectTransform* killer = transKiller.get()) {
            const glm::vec2 at = killer->anchoredPosition();
            // Moved out now, not when its turn comes, so the group is off to the side while the
            // label is still animating.
            killer->SetAnchoredPosition({at.x - 2000.0f, at.y});
            sequence.Append(tweens.AnchorPos(*killer, {0.0f, at.y}, 0.3f));
        }
    }
}

void UIGameOver::Update() {
    // Input is switched on again each frame in case something else turned it off. GoHome and a
    // rematch set leaving_ first, otherwise this would undo their block.
    if (!leaving_) UISystem::Of(world()).SetInputEnabled(true);
}

void UIGameOver::RequestResult() {
    // An empty placeholder is put in place first, so later code can test isEmpty without checking
    // for a null pointer.
    gsBattleEndData = std::make_shared<GSBattleEnd>();
    gsBattleEndData->isEmpty = true;
    if (gameMode == GameMode::BATTLE_TUTORIAL) {
        RegisterAccount();
        return;
    }
    RequestEndGame();
}

void UIGameOver::RequestEndGame() {
    NetworkMgr* network = NetworkMgr::Of(world());
    BattleResults& results = BattleResults::Of(world());
    // The key is made once per battle and kept, so a retry sends the same result under the same
    // key and not a new one.
    key_ = results.NewKey(network ? NetworkMgr::ShownRoomName(network->RoomName()) : std::string("offline"));
    // The result is noted as pending before it is sent, so it is already on the list if the send
    // fails.
    results.AddPending(yourRank, key_);
    SendResult();
}

void UIGameOver::SendResult() {
    // Sends are numbered so that late failures can be told apart. If send 1 fails after Retry has
    // started send 2, 1 no longer equals sends_ and the failure is ignored. A record is accepted
    // from whichever send brings it.
    const int number = ++sends_;
    Ref<UIGameOver> self(this);
    BattleResults::Of(world()).Send(
        yourRank, key_,
        [self](std::shared_ptr<GSBattleEnd> record) {
            if (self) self->OnResult(record);
        },
        [self, number](const std::string& reason) {
            if (!self) return;
            // A refusal of the proof is final, whichever send it answers.
            if (BattleResults::IsFinalRefusal(reason))
                self->OnResultRefused();
            else if (number == self->sends_)
                self->OnResultFailed();
        });
    // Each send gets its own watch, so one that receives no answer at all still leads to the retry
    // dialog.
    StartRoutine(WatchResult(number));
}

void UIGameOver::OnResult(const std::shared_ptr<GSBattleEnd>& record) {
    if (!record) return;
    // The relay's record decides the rank paid; this client's own count should be the same.
    if (record->rank > 0 && record->rank != int(yourRank))
        Log::Warning("the backend paid rank {0} by the relay's record; this client counted rank {1}",
                     record->rank, int(yourRank));
    gsBattleEndData = record;
    // If the rewards are already on screen they were drawn from an older record, so they are drawn
    // again; otherwise the loading step picks the record up.
    if (RewardsShown()) ShowRewards();
}

void UIGameOver::OnResultFailed() {
    // A failure no longer matters once a record has arrived through another send.
    if (gsBattleEndData->isEmpty) ShowResultDialog();
}

void UIGameOver::OnResultRefused() {
    // A record already received outweighs the refusal, and a second refusal does not open the
    // dialog again.
    if (!gsBattleEndData->isEmpty || refused_) return;
    refused_ = true;
    ShowRefusedDialog();
}

void UIGameOver::ShowRefusedDialog() {
    if (leaving_) return;
    // Set without testing it first, unlike in ShowResultDialog, because this dialog is meant to
    // replace an open one.
    dialogOpen_ = true;
    Ref<UIGameOver> self(this);
    // It takes the place of a retry dialog still open.
    FlowLinks::Of(world()).ShowDialog(FlowDialog{kRefusedTitle,
                                                 kRefusedText,
                                                 "Home",
                                                 [self] {
                                                     if (!self) return;
                                                     // Cleared before leaving, so the flag agrees with
                                                     // the dialog having closed.
                                                     self->dialogOpen_ = false;
                                                     self->GoHome();
                                                 },
                                                 {},
                                                 {}});
}

Routine UIGameOver::WatchResult(int sendNumber) {
    co_await WaitSeconds(kEndGameTimeOut);
    // Only the watch of the latest send may speak: after a retry the older watch finds a different
    // sends_ and ends quietly.
    if (gsBattleEndData->isEmpty && sendNumber == sends_) ShowResultDialog();
}

void UIGameOver::ShowResultDialog() {
    // A failure and a timeout can both report the same send; dialogOpen_ lets the first one open
    // the dialog and drops the other.
    if (dialogOpen_ || leaving_ || refused_) return;
    dialogOpen_ = true;
    Ref<UIGameOver> self(this);
    FlowLinks::Of(world()).ShowDialog(FlowDialog{kErrorTitle, kErrorText, "Retry",
                                                 [self] {
                                                     if (!self) return;
                                                     self->dialogOpen_ = false;
                                                     // The state may have changed while the dialog was
                                                     // open. A refusal sends the player home, a record
                                                     // that arrived meanwhile needs no further send, and
                                                     // otherwise the result is sent again.
                                                     if (self->refused_)
                                                         self->GoHome();
                                                     else if (self->gsBattleEndData->isEmpty)
                                                         self->SendResult();
                                                 },
                                                 "Home",
                                                 [self] {
                                                     if (!self) return;
                                                     self->dialogOpen_ = false;
                                                     self->GoHome();
                                                 }});
}

void UIGameOver::LeaveRoom() {
    // Both ways out after Continue call this again, so the room may be left more than once for one
    // screen.
    if (NetworkMgr* network = NetworkMgr::Of(world())) network->LeaveGame();
}

void UIGameOver::OnClickContinue() {
    if (leaving_) return;
    LeaveRoom();
    SetShown(canvasGameEnd.get(), false);
    // The content waits off to the left before its panel is shown, ready for the slide in
    // ShowRewards.
    if (RectTransform* content = transRewardContent.get())
        content->SetAnchoredPosition({-kRewardPanelWidth, 0});
    // The first panel's model stands on a separate stage, so hiding the panel alone would leave it
    // in the world.
    ShowModel(killerStage, killerModel, HeroType::None);
    world().scenes().LoadScene(Constant::SCENE_EMPTY);
    LoadingMgr* loading = LoadingMgr::Of(world());
    // Without a loading screen there is nothing to wait behind. The rewards open at once, possibly
    // from the empty record, and OnResult redraws them when the answer comes.
    if (!loading) {
        ShowRewards();
        return;
    }
    Ref<UIGameOver> self(this);
    std::deque<LoadingMgr::LoadingStep> steps;
    steps.push_back([self]() -> Routine {
        // An empty routine lets the loading go on when the screen has been destroyed before this
        // step is reached.
        if (!self) return Routine();
        return self->WaitResultStep();
    });
    loading->StartLoading(std::move(steps), true);
    // Listeners left from an earlier load are dropped, so that they do not run when this one
    // completes.
    loading->OnCompleteLoading.Clear();
    loading->OnCompleteLoading.Add([self] {
        if (self) self->ShowRewards();
    });
}

Routine UIGameOver::WaitResultStep() {
    // The Ref is a local of the coroutine, so it can still be tested after a wait during which the
    // screen was destroyed.
    Ref<UIGameOver> self(this);
    // A destroyed screen also ends the wait; otherwise the loading would never finish once no
    // record can arrive.
    auto arrived = [self] { return !self || !self->gsBattleEndData->isEmpty; };
    co_await Until(arrived);
    if (!self) co_return;
    // The panel and hero are put up behind the loading screen, and the short wait and extra frame
    // below give them time before it completes.
    SetShown(canvasGameResult.get(), true);
    ShowOwnHero();
    co_await WaitSeconds(0.1f);
    co_await NextFrame{};
}

void UIGameOver::ShowOwnHero() {
    // Both the loading step and ShowRewards call this, and ShowRewards can run twice; the first
    // model stays.
    if (rewardModel) return;
    NetworkMgr* network = NetworkMgr::Of(world());
    // Zero stands for no hero known yet. The room's hero is tried first, then the account's
    // selected one, then Tom.
    std::uint8_t hero = network ? network->HeroUsing() : 0;
    // Before any room was searched the hero is the account's selected one.
    if (UIDataMgr* mirror = Registered<UIDataMgr>(world()); hero == 0 && mirror && mirror->userData)
        hero = mirror->userData->heroSelectedId;
    if (hero == 0) hero = static_cast<std::uint8_t>(HeroType::Tom);  // as the search announces it
    ShowModel(rewardStage, rewardModel, static_cast<HeroType>(hero));
}

// Can run more than once: at the end of the loading and again when a record arrives later. Each
// run sets the texts from the current record and restarts the slide.
void UIGameOver::ShowRewards() {
    SetShown(canvasGameResult.get(), true);
    ShowOwnHero();
    const GSBattleEnd& data = *gsBattleEndData;
    // The rank paid when the backend names it: the figures below are that rank's.
    const int shownRank = data.rank > 0 ? data.rank : int(yourRank);
    if (Text* text = txtYourRank.get()) text->SetText(fmt::format("#{0}", shownRank));
    if (Text* text = txtGold.get()) text->SetText(std::to_string(data.coin));
    if (Text* text = txtTrophies.get()) text->SetText(std::to_string(data.trophies));
    Image* box = imgBoxIcon.get();
    if (box) {
        // Back to the dark tint, as an earlier run may already have turned the icon white.
        box->SetColor(Color{0, 0, 0, 0.75f});
        // Until a won box shows its own picture, a box's silhouette stands there (not a dark square).
        UIDataMgr* mirror = Registered<UIDataMgr>(world());
        // A sprite that is already set is kept; the first box of the table merely lends its
        // outline.
        if (box->sprite.empty() && mirror && mirror->boxConfigs && !mirror->boxConfigs->boxDataArray.empty())
            box->sprite = mirror->boxConfigs->boxDataArray.front().sprite;
    }
    RectTransform* content = transRewardContent.get();
    if (!content) return;
    Ref<UIGameOver> self(this);
    TweenSystem::Of(world()).AnchorPos(*content, {0, 0}, 0.32f).OnComplete([self] {
        UIGameOver* screen = self.get();
        if (!screen) return;
        // Read when the slide ends and not captured before it, so a record that arrived during
        // those 0.32 seconds is the one used.
        const int boxId = screen->gsBattleEndData->boxDetail.boxId;
        UIDataMgr* mirror = Registered<UIDataMgr>(screen->world());
        // Box id 0 means that no box was won. The silhouette then stays dark, as it does when the
        // box is not found or has no sprite.
        const BoxData* boxData =
            boxId != 0 && mirror && mirror->boxConfigs ? mirror->boxConfigs->GetBoxData(boxId) : nullptr;
        Image* icon = screen->imgBoxIcon.get();
        if (!icon || !boxData || boxData->sprite.empty()) return;
        icon->sprite = boxData->sprite;
        TweenSystem::Of(screen->world()).ColorTo(*icon, Color::White(), 0.3f);
    });
}

void UIGameOver::ClickHome() {
    // After the tutorial the Home button waits for the account to be registered. The dialogs call
    // GoHome directly and are not held back by this.
    if (gameMode == GameMode::BATTLE_TUTORIAL && !isRegisterSuccess) return;
    GoHome();
}

void UIGameOver::GoHome() {
    if (leaving_) return;
    // Set before anything else, so that repeated clicks, dialogs and Update's switching on of
    // input stop from here.
    leaving_ = true;
    World& w = world();
    UISystem::Of(w).SetInputEnabled(false);
    LeaveRoom();
    Ref<UIGameOver> self(this);
    // The listener has to remove itself, but its id exists only after Add returns; the shared cell
    // lets the lambda read it later.
    auto handler = std::make_shared<EventId>(0);
    *handler = w.scenes().sceneLoaded.Add([self, handler, &w](Scene& scene, LoadSceneMode) {
        // The loading scene raises this event as well. The screen stays until a menu scene has
        // loaded, so the player does not see a gap between them.
        if (scene.name() != Constant::SCENE_MENU && scene.name() != Constant::SCENE_MENU_TUTORIAL) return;
        if (UIGameOver* screen = self.get()) ::kestrel::Destroy(screen->gameObject());
        w.scenes().sceneLoaded.Remove(*handler);
    });
    w.scenes().LoadScene(Constant::SCENE_LOADING);
}

void UIGameOver::OnClickBattleAgain() {
    if (leaving_) return;
    NetworkMgr* network = NetworkMgr::Of(world());
    // Tested before leaving_ is set, so without a network the screen stays usable.
    if (!network) return;
    leaving_ = true;
    World& w = world();
    UISystem::Of(w).SetInputEnabled(false);
    // The old room has to be left before the new search starts below.
    LeaveRoom();
    Ref<UIGameOver> self(this);
    // Shared by both callbacks: whichever outcome comes first removes the failure listener, so it
    // does not react to a later search.
    auto failed = std::make_shared<EventId>(0);
    *failed = network->OnSearchFailed.Add([self, failed, &w](const std::string&) {
        // Clearing the flag is enough to bring the screen back, since Update switches input on
        // again in the next frame.
        if (UIGameOver* screen = self.get()) screen->leaving_ = false;
        if (NetworkMgr* n = NetworkMgr::Of(w)) n->OnSearchFailed.Remove(*failed);
    });
    World* pw = &w;
    network->Battle(false, [self, failed, pw] {
        // The world is captured apart from the screen, so the battle still loads if the screen has
        // gone by the time a room is joined.
        if (NetworkMgr* n = NetworkMgr::Of(*pw)) n->OnSearchFailed.Remove(*failed);
        if (UIGameOver* screen = self.get()) ::kestrel::Destroy(screen->gameObject());
        if (LoadingMgr* loading = LoadingMgr::Of(*pw)) loading->ShowLoadingGameScene();
    });
}

void UIGameOver::SendPendingResults(World& world) {
    // Needs no open result screen: the pending results belong to the world, not to a screen.
    BattleResults::Of(world).SendPending();
}

}  // namespace kestrel
