/*
 * Leads the player through a row of lobby steps with an arrow and a caption laid over the live
 * screens. Start reads the saved step; each Update hooks up the screens' success events, binds the
 * step's button once it is found, then picks what to point at and places arrow and caption. Event
 * handlers, the battle button's press and arrival at the home screen all call Advance, which saves
 * the next step and drops the old target, so the next Update binds afresh.
 */
#include "tutorial/LobbyHints.h"

#include "flow/FlowUI.h"
#include "flow/UIButtonBattle.h"
#include "foundation/TutorialContant.h"
#include "lobby/boxes/HomeBoxes.h"
#include "lobby/framework/UIManager.h"
#include "lobby/heroes/ScreenCharacter.h"
#include "lobby/home/ScreenHome.h"
#include "lobby/progression/ScreenProgression.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/UISystem.h"
#include "tutorial/TutorialUtils.h"

#include <algorithm>

namespace kestrel {

namespace {
constexpr float kCaptionGap = 10;  // between the arrow and its caption
// One row per step: step number, object to look for, caption, and the byScreen flag. A byScreen
// step has no button to press; it passes when the home screen is current. The paths must match the
// lobby's object names, or Attach never binds the step.
constexpr LobbyHints::Hint kHints[] = {
    {TutorialContant::STEP_OPEN_BOX, "UILobby/Screens/ScreenHome/Boxes/BoxItem0", "Open your first box!",
     false},
    {TutorialContant::STEP_GET_LEAGUE_REWARD, "UILobby/Screens/ScreenHome/Navigation/BtnProgression",
     "Claim your league reward", false},
    {TutorialContant::STEP_GET_MASTERY_REWARD, "UILobby/Screens/ScreenHome/Navigation/BtnProgression",
     "Claim your hero's mastery reward", false},
    {TutorialContant::STEP_UPGRADE_HERO, "UILobby/Screens/ScreenHome/Navigation/BtnHeroes",
     "Upgrade your hero", false},
    {TutorialContant::STEP_UPGRADE_HERO_BACK, "UILobby/Screens/ScreenHome", "Back to the lobby", true},
    {TutorialContant::STEP_BATTLE_2, "UILobby/Screens/ScreenHome/BattleArea", "Now a real battle!", false},
};
// For the other steps a press only opens something, and the step passes when the deed itself is
// reported.
bool PassesOnPress(int step) {
    return step == TutorialContant::STEP_BATTLE_2;
}

ScreenBase* CurrentScreen(World& world) {
    UIManager* manager = world.FindObjectOfType<UIManager>();
    return manager ? manager->GetCurrentScreen() : nullptr;
}

Button* Shown(Button* button) {
    return button && button->gameObject().activeInHierarchy() ? button : nullptr;
}

// The first reward of a track's list that can be claimed now.
Button* ClaimableReward(UITabContent* tab) {
    // An inactive tab gives nothing, so the arrow never points into a hidden list.
    if (!tab || !tab->gameObject().activeInHierarchy()) return nullptr;
    UIScreenProgressionItem* best = nullptr;
    for (UIScreenProgressionItem* item :
         tab->gameObject().GetComponentsInChildren<UIScreenProgressionItem>()) {
        if (!item->hasCheckPoint || !item->checkPoint.isUnlocked || item->checkPoint.isClamped) continue;
        if (!Shown(item->btnReward.get())) continue;
        // The lowest pointId wins whatever the order in the hierarchy: with 5 and 3 both open, 3
        // is chosen.
        if (!best || item->checkPoint.pointId < best->checkPoint.pointId) best = item;
    }
    return best ? best->btnReward.get() : nullptr;
}
}  // namespace

const LobbyHints::Hint* LobbyHints::HintOf(int step) {
    for (const Hint& hint : kHints)
        if (hint.step == step) return &hint;
    return nullptr;
}

LobbyHints* LobbyHints::Of(World& world) {
    return world.FindObjectOfType<LobbyHints>(true);
}

// Gives null when the saved step isn't one for the lobby hints, and the existing instance when
// there is one, so repeated calls don't stack canvases.
LobbyHints* LobbyHints::BuildIfNeeded(World& world) {
    const int step = TutorialUtils::GetTutorialStep(world);
    if (!TutorialContant::IsPassed(step) || TutorialContant::IsFinished(step)) return nullptr;
    if (LobbyHints* open = Of(world)) return open;
    using namespace UIKit;
    RectTransform& root = flowui::Canvas(world, kCanvas, kSortingOrder);
    RectTransform& dim = Stretch(root, "Dim");
    AddImage(dim, Color{0, 0, 0, 0.12f}, "", false);  // a light veil: the pointed button stays clear
    RectTransform& arrow = Child(root, "Arrow", {0, 0}, {0, 0}, {90, 110});
    // Neither the arrow nor the caption takes presses, since they may lie over the button they
    // point at.
    AddText(arrow, "v", 100, Color{1.0f, 0.85f, 0.2f, 1}).raycastTarget = false;
    Text& caption = AddText(Child(arrow, "Caption", {0.5f, 1}, {0, kCaptionGap + 60}, {700, 60}), "", 38,
                            Color{1.0f, 0.9f, 0.5f, 1});
    caption.raycastTarget = false;
    LobbyHints& hints = root.gameObject().AddComponent<LobbyHints>();
    hints.arrow = arrow;
    hints.caption = caption;
    hints.dim = dim.gameObject().ref();
    // Hidden until Update has a target and a position for it.
    arrow.gameObject().SetActive(false);
    return &hints;
}

std::string LobbyHints::TargetPath() const {
    const Hint* hint = HintOf(step_);
    return hint ? hint->path : std::string();
}

Button* LobbyHints::Target() const {
    return pointed_.get();
}

bool LobbyHints::TargetFound() const {
    return static_cast<bool>(target_);
}

// Walks up from the button; the nearest screen above it decides.
bool LobbyHints::OnCurrentScreen(const Button& button) const {
    UIManager* manager = world().FindObjectOfType<UIManager>();
    ScreenBase* current = manager ? manager->GetCurrentScreen() : nullptr;
    for (const Transform* t = &button.transform(); t; t = t->parent())
        if (auto* screen = t->gameObject().GetComponent<ScreenBase>()) return screen == current;
    return true;  // not on a screen (an overlay): always shown
}

// False for the box, back and battle steps, which have no screen of their own here; Update then
// uses the button bound by Attach.
bool LobbyHints::OnStepScreen() const {
    ScreenBase* current = CurrentScreen(world());
    const bool tracks =
        step_ == TutorialContant::STEP_GET_LEAGUE_REWARD || step_ == TutorialContant::STEP_GET_MASTERY_REWARD;
    if (tracks) return dynamic_cast<ScreenProgression*>(current) != nullptr;
    if (step_ == TutorialContant::STEP_UPGRADE_HERO)
        return dynamic_cast<ScreenCharacter*>(current) != nullptr;
    return false;
}

// Guides in two stages on the step's own screen: while the needed tab is closed it gives the tab's
// button, and once that is open the claim or upgrade button. Null when there is nothing to press,
// for example no reward that can be claimed.
Button* LobbyHints::DeedButton() const {
    ScreenBase* current = CurrentScreen(world());
    if (auto* tracks = dynamic_cast<ScreenProgression*>(current); tracks && OnStepScreen()) {
        const bool league = step_ == TutorialContant::STEP_GET_LEAGUE_REWARD;
        UITabContent* tab = league ? static_cast<UITabContent*>(tracks->tabLeaguesContent.get())
                                   : static_cast<UITabContent*>(tracks->tabMasteryContent.get());
        if (tab && !tab->gameObject().activeInHierarchy()) {
            // The track's tab first.
            const std::size_t index =
                league ? ScreenProgression::kTabLeagues : ScreenProgression::kTabMastery;
            return index < tracks->tabButtons.size() ? Shown(tracks->tabButtons[index].get()) : nullptr;
        }
        return ClaimableReward(tab);
    }
    if (auto* hero = dynamic_cast<ScreenCharacter*>(current); hero && OnStepScreen()) {
        UIScreenCharacterTabStatsContent* stats = hero->statsTab.get();
        if (stats && stats->gameObject().activeInHierarchy()) return Shown(stats->btnUpgrade.get());
        // The stats tab first.
        for (UIScreenCharacterTabButton* tab :
             hero->gameObject().GetComponentsInChildren<UIScreenCharacterTabButton>())
            if (tab->tabId == 0) return Shown(tab->button.get());
    }
    return nullptr;
}

// Runs every frame because the screens may appear later than the hints. Each stored reference
// marks its handler as added; without it every frame would add another, and one success would
// advance several steps.
void LobbyHints::Subscribe() {
    Ref<LobbyHints> self(this);
    if (!claims_) {
        if (auto* tracks = world().FindObjectOfType<ScreenProgression>(true)) {
            claims_ = Ref<Component>(tracks);
            tracks->OnClaimFinished.Add([self](int heroId, const TrackClaim& claim) {
                // A failed claim leaves the step as it is, so the hint stays up for another try.
                if (!self || !claim.ok) return;
                // Hero id 0 stands for the league track, any other id for a hero's mastery, so
                // claiming on the wrong track doesn't pass the step.
                const int wanted = heroId == 0 ? TutorialContant::STEP_GET_LEAGUE_REWARD
                                               : TutorialContant::STEP_GET_MASTERY_REWARD;
                if (self->step_ == wanted) self->Advance();
            });
        }
    }
    if (!boxes_) {
        if (auto* home = world().FindObjectOfType<HomeBoxes>(true)) {
            boxes_ = Ref<Component>(home);
            home->OnOpened.Add([self](const GSOpenBox&) {
                if (self && self->step_ == TutorialContant::STEP_OPEN_BOX) self->Advance();
            });
        }
    }
    if (!upgrades_) {
        if (auto* hero = world().FindObjectOfType<ScreenCharacter>(true)) {
            upgrades_ = Ref<Component>(hero);
            hero->OnHeroUpgradeSuccess.Add([self](const std::shared_ptr<HeroDataModel>&) {
                if (self && self->step_ == TutorialContant::STEP_UPGRADE_HERO) self->Advance();
            });
        }
    }
}

// Empty when no way back is needed or available: no current screen, already at home, on the step's
// own screen, or a back button that is absent or inactive.
std::string LobbyHints::BackPath() const {
    ScreenBase* current = CurrentScreen(world());
    if (!current || dynamic_cast<ScreenHome*>(current) || OnStepScreen()) return {};
    const std::string path = "UILobby/Screens/" + current->GetScreenType() + "/BtnBack";
    GameObject* back = UISystem::Of(world()).Find(path);
    return back && back->activeInHierarchy() ? path : std::string();
}

void LobbyHints::Start() {
    step_ = TutorialUtils::GetTutorialStep(world());
    // A step without a hint of its own (3, 4) goes to the first one.
    if (!HintOf(step_) && step_ < TutorialContant::STEP_OPEN_BOX) {
        step_ = TutorialContant::STEP_OPEN_BOX;
        TutorialUtils::SaveStep(world(), step_);
    }
    // An endless pulse between the normal size and 1.15.
    if (RectTransform* a = arrow.get())
        TweenSystem::Of(world()).Scale(a->transform(), 1.15f, 0.5f).SetLoops(-1, LoopType::Yoyo);
}

// The new step is saved before anything else, so leaving the lobby now resumes at it. Resetting
// attachedStep_ makes Update call Attach again, and past the last step the whole hint object goes.
void LobbyHints::Advance() {
    const int next = step_ + 1;
    TutorialUtils::SaveStep(world(), next);
    step_ = next;
    target_ = Ref<Button>();
    pointed_ = Ref<Button>();
    attachedStep_ = -1;
    if (TutorialContant::IsFinished(step_)) ::kestrel::Destroy(gameObject());
}

void LobbyHints::Attach() {
    const Hint* hint = HintOf(step_);
    if (!hint) return;
    GameObject* object = UISystem::Of(world()).Find(hint->path);
    // The step stays unattached, so Update tries again next frame until the object is there and
    // active.
    if (!object || !object->activeInHierarchy()) return;
    if (hint->byScreen) {
        attachedStep_ = step_;
        return;
    }
    Button* button = nullptr;
    // The battle area's own button is preferred; the plain search would take whichever Button
    // comes first under the object.
    if (auto* battle = object->GetComponentInChildren<UIButtonBattle>()) button = battle->btnBattle.get();
    if (!button) button = object->GetComponentInChildren<Button>();
    if (!button) return;
    target_ = Ref<Button>(button);
    attachedStep_ = step_;
    Ref<LobbyHints> self(this);
    // The step is captured by value because the handler stays on the button: a later press finds
    // step_ changed and does nothing.
    const int step = step_;
    if (PassesOnPress(step)) {
        button->onClick.Add([self, step] {
            if (self && self->step_ == step) self->Advance();
        });
    }
    if (Text* text = caption.get()) text->SetText(hint->text);
}

void LobbyHints::Update() {
    Subscribe();
    if (attachedStep_ != step_) Attach();
    const Hint* hint = HintOf(step_);
    if (!hint) return;
    if (hint->byScreen) {
        UIManager* manager = world().FindObjectOfType<UIManager>();
        ScreenBase* current = manager ? manager->GetCurrentScreen() : nullptr;
        if (current && dynamic_cast<ScreenHome*>(current)) {
            Advance();
            return;
        }
        // Elsewhere: the arrow at the way back.
    }
    // On the screen of the step's deed: its button; elsewhere but home: back to the lobby first
    // (another screen the last hint opened is up); at home: the hint's own button. Hidden screens
    // stay active (only transparent), so the home button counts when its screen is current.
    Button* button = OnStepScreen() ? DeedButton() : target_.get();
    // DeedButton has already checked its button, so only the bound one is tested here.
    if (button && !OnStepScreen() && !(Shown(button) && OnCurrentScreen(*button))) button = nullptr;
    RectTransform* a = arrow.get();
    if (!a) return;
    const std::string back = BackPath();
    // With a way back on offer the arrow shows that first, even if the bound button could be
    // pressed.
    if (!back.empty()) button = nullptr;
    GameObject* backObject = back.empty() ? nullptr : UISystem::Of(world()).Find(back);
    pointed_ = button ? Ref<Button>(button) : Ref<Button>();
    // pointed_ is what Target reports, so it follows the back button as well, while `button` stays
    // null to mark that case for the code below.
    if (!button && backObject)
        if (auto* b = backObject->GetComponentInChildren<Button>()) pointed_ = Ref<Button>(b);
    const bool onTarget = button != nullptr;
    // A popup over the lobby (a box opening, a reward) hides the hint unless the hint points into it.
    UIManager* manager = world().FindObjectOfType<UIManager>();
    GameObject* pointedObject = onTarget ? &button->gameObject() : backObject;
    if (manager && pointedObject && manager->CoveredByPopup(*pointedObject)) {
        a->gameObject().SetActive(false);
        return;
    }
    a->gameObject().SetActive(onTarget || backObject);
    if (Text* text = caption.get()) text->SetText(onTarget || !backObject ? hint->text : "Back to the lobby");
    // With nothing to point at the arrow is already hidden, and the position below would have no
    // object to read.
    if (!onTarget && !backObject) return;
    // The arrow sits above the button's centre.
    UISystem& ui = UISystem::Of(world());
    const glm::vec2 centre = RectTransform::Of(onTarget ? button->gameObject() : *backObject).screenCenter();
    float scale = 1.0f;
    if (auto* canvas = gameObject().GetComponent<Canvas>()) scale = canvas->scaleFactorInUse();
    // The scale is a divisor below, so a canvas that gives 0 falls back to 1.
    if (scale <= 0) scale = 1.0f;
    // Screen pixels become canvas units, then the arrow is lifted by 90: at scale 2 a button
    // centred at (800, 400) puts it at (400, 290).
    a->SetAnchoredPosition({centre.x / scale, centre.y / scale + 90});
    // The caption stands above the arrow, or beside it where the screen's top leaves no room,
    // and stays on screen near the left and right edges.
    if (Text* text = caption.get()) {
        RectTransform& rt = RectTransform::Of(text->gameObject());
        const glm::vec2 size = rt.sizeDelta();
        const glm::vec2 screen = glm::vec2(ui.screenSize()) / scale;
        const glm::vec2 arrowSize = a->sizeDelta();
        const glm::vec2 at = a->anchoredPosition();
        // With the built sizes 110 + 10 + 60 = 180 units are needed over the arrow's lower edge,
        // so on a canvas 1080 high the caption stands above up to y 900.
        const bool above = at.y + arrowSize.y + kCaptionGap + size.y <= screen.y;
        // Centre x of the caption, in the canvas; the caption's pivot is its top centre.
        float x = at.x + arrowSize.x / 2 + (above ? 0 : arrowSize.x / 2 + kCaptionGap + size.x / 2);
        // std::clamp needs a lower bound no greater than the upper; the inner max keeps that true
        // on a canvas narrower than the caption.
        x = std::clamp(x, size.x / 2, std::max(size.x / 2, screen.x - size.x / 2));
        // Measured from the arrow's top edge to the caption's top: above, 70 leaves the gap of 10
        // under a 60 high caption; beside, 30 - 55 = -25 centres it on the arrow's height.
        const float y = above ? kCaptionGap + size.y : size.y / 2 - arrowSize.y / 2;
        // The caption is a child of the arrow, so the canvas x is turned back into an offset from
        // the arrow's centre.
        rt.SetAnchoredPosition({x - (at.x + arrowSize.x / 2), y});
        // Beside the arrow the text starts next to it.
        text->alignment = above ? Text::Alignment::MiddleCenter : Text::Alignment::MiddleLeft;
    }
}

}  // namespace kestrel
