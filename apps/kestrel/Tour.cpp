/*
 * Recognises, one at a time and in a fixed order, the screens of a playthrough that should be
 * pictured, and moves the lobby along where the script does not. Due() is the entry point, meant
 * to run once after each stepped frame: it takes the name at next_, asks Showing() whether that
 * screen is up, and returns the name once it has stood for HoldSeconds(). While the screen is not
 * up, Visit() or Navigate() may open it or press a button towards it. The timer since_ and the
 * index next_ carry the progress between frames, and Holding() reads them too. State() changes
 * nothing and reports what is on screen.
 */
#include "Tour.h"

#include "battle/GameManager.h"
#include "flow/FlowUI.h"
#include "flow/LoadingMgr.h"
#include "flow/MatchFound.h"
#include "flow/UIGameOver.h"
#include "foundation/Constant.h"
#include "foundation/KestrelConfig.h"
#include "lobby/boxes/PopupOpenBox.h"
#include "lobby/boxes/UIBoxModel.h"
#include "lobby/framework/UIManager.h"
#include "lobby/home/ScreenHome.h"
#include "lobby/home/UIBoxItem.h"
#include "lobby/leaderboard/ScreenLeaderboard.h"
#include "lobby/settings/PopupSettings.h"
#include "lobby/shop/ScreenShop.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "tutorial/GameSceneTutorial.h"
#include "tutorial/TutorialEnd.h"
#include "tutorial/TutorialUtils.h"
#include "tutorial/UIChooseHeroTutorial.h"
#include "tutorial/UITutorial.h"

namespace kestrel {

// The order is the tour's order, as next_ indexes this list. Showing(), HoldSeconds(), Visit() and
// Navigate() compare the same literals, so a name added or changed here alone reaches Showing()'s
// final false and the tour waits on it until its time limit.
const std::vector<std::string>& Tour::Pictures() {
    static const std::vector<std::string> pictures = {
        "loading", "hero-choice", "training",    "name",        "home",   "box-opening",
        "heroes",  "shop",        "settings",    "match-found", "battle", "result",
        "rewards", "home-again",  "progression", "leaderboard"};
    return pictures;
}

// The slot is looked up by UIManager's own type, which is what the static_cast relies on. A
// manager already being destroyed counts as no lobby, so callers must handle null while scenes
// change.
UIManager* Tour::Lobby() const {
    auto* manager = static_cast<UIManager*>(world_.SingletonSlot(typeid(UIManager)).get());
    return manager && !manager->destroying() ? manager : nullptr;
}

// Only reads the world, so Due() can ask again every frame.
bool Tour::Showing(const std::string& picture) const {
    const std::string& scene = world_.scenes().activeScene().name();
    LoadingMgr* loading = LoadingMgr::Of(world_);
    const bool loadingShown = loading && loading->IsShown();
    auto home = [&] {
        UIManager* lobby = Lobby();
        ScreenBase* screen = lobby ? lobby->GetCurrentScreen() : nullptr;
        return !loadingShown && screen && screen->GetScreenType() == "ScreenHome" && screen->IsShown();
    };
    // The fill must be past 0.3 so that the bar is visibly under way. With a hold of zero the
    // picture is due in the very frame this first becomes true.
    if (picture == "loading")
        return scene == Constant::SCENE_LOADING && loadingShown && loading->Fill() > 0.3f;
    if (picture == "hero-choice") {
        UITutorial* lobby = UITutorial::Of(world_);
        UIChooseHeroTutorial* chooser = lobby ? lobby->uiChooseHero.get() : nullptr;
        return scene == Constant::SCENE_MENU_TUTORIAL && !loadingShown && chooser &&
               chooser->gameObject().activeInHierarchy();
    }
    if (picture == "training") {
        GameSceneTutorial* training = GameSceneTutorial::Of(world_);
        return scene == Constant::SCENE_GAME_TUTORIAL && !loadingShown && training &&
               training->script().stage() != TrainingScript::Stage::Opening;
    }
    if (picture == "name") {
        TutorialEnd* end = TutorialEnd::Of(world_);
        return end && end->IsShown() && !end->IsClosing();
    }
    if (picture == "home") return home();
    // The second home screen looks like the first, so it is told apart by its UIManager:
    // firstLobby_ was remembered when "home" fell due, and a new lobby has a different one.
    if (picture == "home-again") return home() && Lobby() != firstLobby_.get();
    if (picture == "heroes") {
        UIManager* lobby = Lobby();
        ScreenBase* screen = lobby ? lobby->GetCurrentScreen() : nullptr;
        return !loadingShown && screen && screen->GetScreenType() == "ScreenCharacter" && screen->IsShown();
    }
    if (picture == "shop") {
        UIManager* lobby = Lobby();
        ScreenBase* screen = lobby ? lobby->GetCurrentScreen() : nullptr;
        return !loadingShown && screen && screen->GetScreenType() == "ScreenShop" && screen->IsShown();
    }
    if (picture == "settings") {
        auto* popup = world_.FindObjectOfType<PopupSettings>();
        return popup && popup->IsShown();
    }
    if (picture == "box-opening") {
        // The 3-D box, landed and waiting for the tap (the new player's first box, opened at the
        // tutorial's hint, or any ready box the tour opens itself).
        auto* popup = world_.FindObjectOfType<PopupOpenBox>();
        const UIBoxModel* box = popup ? popup->uiBoxModel.get() : nullptr;
        return popup && popup->IsShown() && popup->stage() == PopupOpenBox::Stage::Box && box && box->IsDrop;
    }
    if (picture == "match-found") {
        auto* popup = world_.FindObjectOfType<MatchFound>();
        return popup && popup->IsShown();
    }
    if (picture == "battle") {
        auto* battle = world_.FindObjectOfType<GameManager>();
        return scene == Constant::SCENE_GAME && !loadingShown && battle && battle->IsPlaying() &&
               !UIGameOver::Of(world_);
    }
    if (picture == "progression" || picture == "leaderboard") {
        UIManager* lobby = Lobby();
        ScreenBase* screen = lobby ? lobby->GetCurrentScreen() : nullptr;
        const std::string type = picture == "progression" ? "ScreenProgression" : "ScreenLeaderboard";
        // One test serves both screens. On the progression screen the cast below gives null and
        // the picture counts as showing at once; on the leaderboard isReload must first be false.
        if (loadingShown || !screen || screen->GetScreenType() != type || !screen->IsShown()) return false;
        // The ranking is pictured once its download has arrived.
        auto* board = dynamic_cast<ScreenLeaderboard*>(screen);
        return !board || !board->isReload;
    }
    UIGameOver* result = UIGameOver::Of(world_);
    // The same UIGameOver carries the outcome and then the rewards, and RewardsShown() is what
    // separates the two pictures.
    if (picture == "result") return result && !result->RewardsShown() && !loadingShown;
    // The loading screen may still be fading out over the rewards.
    if (picture == "rewards") return result && result->RewardsShown() && loading && loading->IsLoadingDone();
    return false;
}

// Unscaled seconds the screen must show without a break. If "training" first shows at 12.0 s, it
// is due in the first frame at or after 13.0 s.
float Tour::HoldSeconds(const std::string& picture) const {
    if (picture == "loading") return 0;
    if (picture == "training") return 1.0f;      // the first hint is up
    if (picture == "match-found") return 0.35f;  // the bounce in
    if (picture == "battle") return 2.0f;        // the characters spread out
    if (picture == "result") return 1.7f;        // the outcome's fade and slides
    if (picture == "box-opening") return 0.3f;   // the dust of the landing (the autopilot taps at 0.8 s)
    return 0.8f;                                 // screens sliding or counting in
}

// True for the popup's whole life, reward cards included, whereas the "box-opening" picture needs
// the Box stage.
bool Tour::BoxOpening() const {
    auto* box = world_.FindObjectOfType<PopupOpenBox>();
    return box && box->IsShown();
}

// Done() is tested first because next_ equals the list's size at the end and must not be used as
// an index then.
bool Tour::Visiting() const {
    if (Done()) return false;
    const std::string& picture = Pictures()[next_];
    return picture == "heroes" || picture == "shop" || picture == "settings";
}

// Called every frame while the picture is awaited, but visited_ lets it act once per picture.
// Without a lobby visited_ stays unset, so the next frame tries again.
void Tour::Visit(const std::string& picture) {
    UIManager* lobby = Lobby();
    if (!lobby || visited_ == picture) return;
    visited_ = picture;
    if (picture == "heroes") {
        // From the home screen's button, as a player would.
        if (!UISystem::Of(world_).Press("UILobby/Screens/ScreenHome/Navigation/BtnHeroes"))
            lobby->ShowScreen("ScreenCharacter");
    } else if (picture == "shop") {
        lobby->ShowOrthographicCamera();
        lobby->ShowScreen<ScreenShop>();
    } else if (picture == "settings") {
        // The shop before this switched to the orthographic camera, so the perspective one and the
        // home screen are restored before the popup goes up over them.
        lobby->ShowPerspectiveCamera();
        lobby->ShowScreen("ScreenHome");
        lobby->ShowPopup<PopupSettings>();
    }
}

std::optional<std::string> Tour::Due() {
    // Runs on the call after the one that returned "settings", which leaves the caller a frame to
    // draw the popup before it is hidden.
    if (closeSettings_) {
        closeSettings_ = false;
        if (UIManager* lobby = Lobby()) lobby->HidePopup<PopupSettings>();
    }
    if (Done()) return std::nullopt;
    const std::string& picture = Pictures()[next_];
    // The lobby's own screens are opened by the tour; the autopilot waits meanwhile.
    // (Not over the new player's box opening, which the autopilot taps through first.)
    if (Visiting() && !BoxOpening()) Visit(picture);
    if (!Showing(picture)) {
        // A screen that vanishes during its hold loses the time it had, and -1 also makes
        // Holding() release the script unless a visit is pending.
        since_ = -1;
        Navigate(picture);
        return std::nullopt;
    }
    const float now = world_.time().unscaledTime;
    if (since_ < 0) since_ = now;
    if (now - since_ < HoldSeconds(picture)) return std::nullopt;
    // Must be set before "home-again" comes up, since that picture is defined as a lobby other
    // than this one.
    if (picture == "home") firstLobby_ = Ref<UIManager>(Lobby());
    closeSettings_ = picture == "settings";  // after its picture is drawn
    // picture refers to an element of the static list, not to next_, so it still names the
    // finished screen when returned.
    ++next_;
    since_ = -1;
    return picture;
}

void Tour::OpenReadyBox() {
    // During the first run its hints lead the player (to the first box among others).
    KestrelConfig* settings = KestrelConfig::Of(world_);
    if (!TutorialUtils::IsFinished(world_) && !(settings && settings->PASS_TUTORIAL)) return;
    UIManager* lobby = Lobby();
    auto* home = lobby ? dynamic_cast<ScreenHome*>(lobby->GetCurrentScreen()) : nullptr;
    LoadingMgr* loading = LoadingMgr::Of(world_);
    if (!home || !home->IsShown() || (loading && loading->IsShown()) || BoxOpening()) return;
    // Navigate() comes here every frame while the picture is missing; without this check the slot
    // would be tapped again before the popup appears.
    if (boxPressedIn_.get() == lobby) return;  // once per lobby: the opening is on its way
    // The first ready slot wins. With none ready boxPressedIn_ stays as it was, so later frames
    // look again.
    for (const Ref<UIBoxItem>& slot : home->boxItems) {
        if (slot && slot->state() == UIBoxItem::State::Ready) {
            boxPressedIn_ = Ref<UIManager>(lobby);
            flowui::Tap(world_, slot->gameObject());
            return;
        }
    }
}

// Takes at most one step per call and relies on being called again. For "leaderboard" the first
// call on the progression screen presses its back button, and a later one, on the home screen,
// presses the leaderboard button.
void Tour::Navigate(const std::string& picture) {
    if (picture == "box-opening") {
        OpenReadyBox();
        return;
    }
    // After the path, the tour walks to the other lobby screens through their buttons.
    const char* button = nullptr;
    if (picture == "progression") button = "UILobby/Screens/ScreenHome/Navigation/BtnProgression";
    if (picture == "leaderboard") button = "UILobby/Screens/ScreenProgression/BtnBack";
    UIManager* lobby = Lobby();
    ScreenBase* screen = lobby ? lobby->GetCurrentScreen() : nullptr;
    if (!button || !screen || !screen->IsShown()) return;
    if (picture == "leaderboard" && screen->GetScreenType() == "ScreenHome")
        button = "UILobby/Screens/ScreenHome/Navigation/BtnLeaderboard";
    else if (screen->GetScreenType() != (picture == "progression" ? "ScreenHome" : "ScreenProgression"))
        return;
    UISystem& ui = UISystem::Of(world_);
    // The button is looked up first, so a frame in which it does not exist yet passes without a
    // press.
    if (ui.Find(button)) ui.Press(button);
}

// A JSON null means that the lobby screen, box or result is absent; the flags are plain booleans.
nlohmann::json Tour::State() const {
    nlohmann::json state;
    state["scene"] = world_.scenes().activeScene().name();
    UIManager* lobby = Lobby();
    ScreenBase* screen = lobby ? lobby->GetCurrentScreen() : nullptr;
    state["screen"] =
        screen && screen->IsShown() ? nlohmann::json(screen->GetScreenType()) : nlohmann::json();
    LoadingMgr* loading = LoadingMgr::Of(world_);
    state["loading"] = loading && loading->IsShown();
    state["loadingFill"] = loading ? loading->Fill() : 0.0f;
    auto* popup = world_.FindObjectOfType<MatchFound>();
    state["matchFound"] = popup && popup->IsShown();
    auto* box = world_.FindObjectOfType<PopupOpenBox>();
    // The box itself ("box") or the reward card up.
    state["boxOpening"] = !box || !box->IsShown() ? nlohmann::json()
                          : box->stage() == PopupOpenBox::Stage::Box || box->shownRewards().empty()
                              ? nlohmann::json("box")
                              : nlohmann::json(PopupOpenBox::RewardName(box->shownRewards().back()));
    auto* battle = world_.FindObjectOfType<GameManager>();
    state["battlePlaying"] = battle && battle->IsPlaying();
    UIGameOver* result = UIGameOver::Of(world_);
    state["result"] =
        !result ? nlohmann::json() : nlohmann::json(result->RewardsShown() ? "rewards" : "outcome");
    nlohmann::json texts = nlohmann::json::array();
    for (const UIDrawItem& item : UISystem::Of(world_).DrawList()) {
        const auto* text = dynamic_cast<const Text*>(item.graphic);
        // Texts drawn at less than half opacity are left out, so labels still fading in or out do
        // not count as on screen.
        if (!text || item.alpha < 0.5f) continue;
        std::string plain = text->plainText();
        if (!plain.empty()) texts.push_back(plain);
    }
    state["texts"] = texts;
    return state;
}

}  // namespace kestrel
