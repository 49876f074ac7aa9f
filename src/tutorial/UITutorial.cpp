/*
 * Runs the lobby of the first run: it builds the canvas with its parts hidden, and Start picks
 * what to show from the stored step, the stored name and whether the end screen is open. The
 * outcome is the hero choice, the training again, the end screen or the battle hint. HeroTraining
 * and BattleTutorial write the mode into KestrelConfig and only then ask NetworkMgr for the
 * battle. Both are given the World, so their callbacks do not depend on this component still
 * existing.
 */
#include "tutorial/UITutorial.h"

#include "flow/FlowUI.h"
#include "flow/LoadingMgr.h"
#include "flow/NetworkMgr.h"
#include "foundation/EnumNames.h"
#include "foundation/KestrelConfig.h"
#include "foundation/TutorialContant.h"
#include "gameserver/UIDataMgr.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"
#include "tutorial/TutorialContent.h"
#include "tutorial/TutorialEnd.h"
#include "tutorial/TutorialUtils.h"
#include "tutorial/UIChooseHeroTutorial.h"

namespace kestrel {

namespace {
template <class T>
T* Registered(World& world) {
    // The slot is looked up by typeid(T), which is what the static_cast relies on. The result can
    // be null, so callers test it.
    return static_cast<T*>(world.SingletonSlot(typeid(T)).get());
}

// Hides through alpha and input flags and leaves the object active. BattleHintShown reads the same
// alpha to tell whether the lobby is visible.
void SetShown(CanvasGroup* group, bool shown) {
    if (!group) return;
    group->SetAlpha(shown ? 1.0f : 0.0f);
    group->blocksRaycasts = shown;
    group->interactable = shown;
}
}  // namespace

UITutorial* UITutorial::Of(World& world) {
    return world.FindObjectOfType<UITutorial>(true);
}

UITutorial& UITutorial::Build(World& world, Scene&) {
    using namespace UIKit;
    RectTransform& root = flowui::Canvas(world, kCanvas, kSortingOrder);
    CanvasGroup& group = root.gameObject().AddComponent<CanvasGroup>();
    AddImage(Stretch(root, "Background"), Color{0.10f, 0.16f, 0.26f, 1});
    Text& name = AddText(Child(root, "TxtName", {0, 1}, {30, -30}, {600, 60}), "", 40);
    name.alignment = Text::Alignment::MiddleLeft;
    Text& hero = AddText(Child(root, "TxtHero", {0.5f, 0.5f}, {0, 60}, {800, 90}), "", 64);

    RectTransform& hint = Stretch(root, "BattleHint");
    AddImage(Stretch(hint, "Blur"), Color{0, 0, 0, 0.45f}, "", false);
    AddText(Child(hint, "Caption", {1, 0}, {-420, 220}, {700, 60}), "Your first battle!", 40,
            Color{1.0f, 0.85f, 0.3f, 1});
    RectTransform& arrowRt = Child(hint, "Arrow", {1, 0}, {-400, 90}, {90, 90});
    AddText(arrowRt, ">", 90, Color{1.0f, 0.85f, 0.3f, 1});
    RectTransform& area = Child(root, "BattleArea", {1, 0}, {-40, 40}, {320, 130});
    Button& battle = AddButton(area, "BATTLE", Color{0.95f, 0.62f, 0.12f, 1}, 48);

    std::vector<std::string> avatars(8);
    if (auto* mirror = static_cast<UIDataMgr*>(world.SingletonSlot(typeid(UIDataMgr)).get());
        mirror && mirror->HeroesData())
        for (const auto& model : mirror->HeroesData()->heroesData) {
            // Slots follow hero type - 1, the order the chooser expects: type 3 fills slot 2.
            // Types beyond 8 fail the check below, and so does 0, which wraps to a huge slot.
            const std::size_t slot = static_cast<std::size_t>(model->heroType) - 1;
            if (slot < avatars.size()) avatars[slot] = model->Avatar().key;
        }
    UIChooseHeroTutorial& chooser =
        UIChooseHeroTutorial::Build(root, TutorialContent::Of(world).heroChoice, avatars);

    UITutorial& lobby = root.gameObject().AddComponent<UITutorial>();
    lobby.canvasGroup = group;
    lobby.uiChooseHero = chooser;
    lobby.objBattleHint = hint.gameObject().ref();
    lobby.objBattleArrow = arrowRt.gameObject().ref();
    lobby.btnBattle = battle;
    lobby.txtName = name;
    lobby.txtHero = hero;
    World* w = &world;
    battle.onClick.Add([w] { BattleTutorial(*w); });
    Ref<UIChooseHeroTutorial> chooserRef(&chooser);
    chooser.OnClickSelectedHandle.Add([w, chooserRef](HeroType chosen) {
        // The chooser is hidden before the training starts, so its confirm button cannot be
        // pressed a second time.
        if (chooserRef) chooserRef->gameObject().SetActive(false);
        HeroTraining(*w, chosen);
    });
    // All three start hidden; Start, or the end screen's close handler, turns on the ones that fit
    // the step.
    hint.gameObject().SetActive(false);
    area.gameObject().SetActive(false);
    chooser.gameObject().SetActive(false);
    return lobby;
}

// Builds a new record from the stored name and hero and gives it to the data mirror and the
// config, whichever exist. It also refreshes currentHeroSelected, which Start and
// ShowBasicInformation use, so it has to run before them.
void UITutorial::InstallRecord() {
    World& w = world();
    auto record = std::make_shared<GSUserData>();
    record->displayName = TutorialUtils::GetTutorialName(w);
    record->gem = 0;
    record->coin = 0;
    currentHeroSelected = TutorialUtils::GetHeroTutorial(w);
    record->heroSelectedId = static_cast<std::uint8_t>(currentHeroSelected);
    if (UIDataMgr* mirror = Registered<UIDataMgr>(w)) mirror->SetUserData(record);
    if (KestrelConfig* settings = KestrelConfig::Of(w)) settings->userData = record;
}

void UITutorial::Start() {
    World& w = world();
    InstallRecord();
    tutorialStep = TutorialUtils::GetTutorialStep(w);
    if (RectTransform* rt = objBattleArrow ? objBattleArrow->GetComponent<RectTransform>() : nullptr) {
        const glm::vec2 at = rt->anchoredPosition();
        TweenSystem::Of(w).AnchorPos(*rt, {at.x + 20, at.y}, 0.35f).SetLoops(-1, LoopType::Yoyo);
    }
    // An end screen that is already open takes precedence over the stored step: the lobby stays
    // hidden until it closes.
    if (TutorialEnd::Of(w)) {
        WaitForEndScreen();
        return;
    }
    SetShown(canvasGroup.get(), true);
    Log::Info("Start with step :{0}", tutorialStep);
    // A device with no stored step reads 0 and lands here. Nothing is saved until a hero is
    // confirmed, so quitting now brings the choice back.
    if (tutorialStep <= 0) {
        if (UIChooseHeroTutorial* chooser = uiChooseHero.get()) chooser->gameObject().SetActive(true);
        return;
    }
    if (tutorialStep == TutorialContant::STEP_HERO_TRAINING) {
        // The training was interrupted: it starts again, offline like the first time.
        const HeroType hero = currentHeroSelected;
        World* pw = &w;
        // Without a loading manager, or with loading done, the training starts at once; otherwise
        // it waits for the loading to complete. The callback holds the world and hero by value,
        // not this component.
        LoadingMgr* loading = LoadingMgr::Of(w);
        if (!loading || loading->IsLoadingDone()) {
            HeroTraining(w, hero);
        } else {
            loading->OnCompleteLoading.Add([pw, hero] { HeroTraining(*pw, hero); });
        }
        return;
    }
    // The training is done but no name was confirmed, so the end screen is opened to get one. Show
    // must come first, because WaitForEndScreen looks the screen up and subscribes to it.
    if (!TutorialUtils::HasTutorialName(w)) {
        TutorialEnd::Show(w, false);
        WaitForEndScreen();
        return;
    }
    ShowBattleHint();
    ShowBasicInformation();
}

void UITutorial::WaitForEndScreen() {
    World& w = world();
    SetShown(canvasGroup.get(), false);
    // Set before the lookup, so the mode is in place even when no end screen is found.
    if (KestrelConfig* settings = KestrelConfig::Of(w)) settings->GAME_MODE = GameMode::BATTLE_TUTORIAL;
    TutorialEnd* end = TutorialEnd::Of(w);
    if (!end) return;
    Ref<UITutorial> self(this);
    end->OnCloseHandle.Add([self] {
        UITutorial* lobby = self.get();
        if (!lobby) return;
        // The name may have been typed on the screen that just closed, so the record is rebuilt
        // before the name and hero are displayed.
        lobby->InstallRecord();
        SetShown(lobby->canvasGroup.get(), true);
        lobby->ShowBattleHint();
        lobby->ShowBasicInformation();
    });
}

void UITutorial::ShowBattleHint() {
    if (GameObject* hint = objBattleHint.get()) hint->SetActive(true);
    if (Button* battle = btnBattle.get()) battle->gameObject().SetActive(true);
}

bool UITutorial::BattleHintShown() const {
    const GameObject* hint = objBattleHint.get();
    const CanvasGroup* group = canvasGroup.get();
    // The hint object can be active inside a hidden lobby, so the group's alpha must count too;
    // SetShown uses 1 and 0, and 0.99 allows for rounding.
    return hint && hint->activeSelf() && group && group->alpha() > 0.99f;
}

void UITutorial::ShowBasicInformation() {
    World& w = world();
    // The name is the player's own text, so it is escaped to keep markup in it from being read as
    // formatting.
    if (Text* text = txtName.get()) text->SetText(RichText::Escape(TutorialUtils::GetTutorialName(w)));
    if (Text* text = txtHero.get()) text->SetText(ToString(currentHeroSelected));
}

void UITutorial::HeroTraining(World& world, HeroType hero) {
    // The hero is stored before the step. If the run stopped between the two in the other order,
    // the next start would resume the training with the earlier or default hero.
    TutorialUtils::SaveHeroTutorial(world, hero);
    TutorialUtils::SaveStep(world, TutorialContant::STEP_HERO_TRAINING);
    // The record in the mirror was built before this choice, so its hero is brought up to date in
    // place.
    if (UIDataMgr* mirror = Registered<UIDataMgr>(world); mirror && mirror->userData)
        mirror->userData->heroSelectedId = static_cast<std::uint8_t>(hero);
    if (KestrelConfig* settings = KestrelConfig::Of(world)) {
        settings->SECOND_TIME_START_PHASE = 1;
        settings->GAME_MODE = GameMode::HERO_TRAINNING;
        settings->heroSpawnMode = SpawnMode::FixedLocation;
    }
    Log::Info("Trainning hero mode");
    // Comes last, once the settings above describe the training.
    if (NetworkMgr* network = NetworkMgr::Of(world)) network->Battle(true, nullptr);
}

void UITutorial::BattleTutorial(World& world) {
    NetworkMgr* network = NetworkMgr::Of(world);
    // A press during a search is dropped before the settings are touched, so repeated taps neither
    // start a second battle nor alter the pending one.
    if (!network || network->IsSearching()) return;
    if (KestrelConfig* settings = KestrelConfig::Of(world)) {
        settings->SECOND_TIME_START_PHASE = 10;
        settings->GAME_MODE = GameMode::BATTLE_TUTORIAL;
        settings->heroSpawnMode = SpawnMode::RandomPoint;
    }
    Log::Info("Tutorial battle");
    network->Battle(true, nullptr);
}

}  // namespace kestrel
