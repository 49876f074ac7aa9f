// The screen and popup framework, the dialog manager and the tab kit on a bare world.
#include "lobby/framework/DialogManager.h"
#include "lobby/framework/PopupBase.h"
#include "lobby/framework/ScreenBase.h"
#include "platform/ui/UIKit.h"
#include "lobby/framework/UIManager.h"
#include "lobby/framework/UITabButton.h"
#include "lobby/framework/UITabContent.h"
#include "lobby/framework/UITabMgr.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace kestrel {
namespace {

// Drives the screen and popup manager, the dialog manager and the tab kit through one root canvas
// and checks instances, order of calls and logged errors. The Framework fixture builds the canvas,
// two containers and the templates; a test then calls the manager and steps the world with Frames
// when an animation has to run. Dialogs extends that fixture with the dialog manager of the same
// world. The journal records ScreenAlpha's lifecycle calls in order. It is a global that outlives
// each fixture, so SetUp clears it before the test body runs.
std::vector<std::string> journal;

class ScreenAlpha : public ScreenBase {
public:
    // Each override writes its entry before it calls the base, so the journal keeps the order in
    // which the calls arrived, whatever the base does inside.
    void OnInitiate(UIManager& m) override {
        journal.push_back("alpha init");
        ScreenBase::OnInitiate(m);
    }
    void OnShow() override {
        journal.push_back("alpha show");
        ScreenBase::OnShow();
    }
    void OnHide() override {
        journal.push_back("alpha hide");
        ScreenBase::OnHide();
    }
};
class ScreenBeta : public ScreenBase {};
class ScreenGamma : public ScreenBase {};  // never given a template
class PopupNotice : public PopupBase {};
// Has no template either, so asking for it takes the missing-popup path.
class PopupOther : public PopupBase {};

// The child is named after the type and stretched over the container. The white image covers that
// area, and the camera test raycasts the middle of the screen expecting a hit.
template <class T>
T& Build(RectTransform& container) {
    RectTransform& rt = UIKit::Stretch(container, TypeName<T>());
    UIKit::AddImage(rt, Color::White());
    return rt.gameObject().AddComponent<T>();
}

// transContent has to be set here: it is the node whose scale the popup test follows from 0.9 to
// 1. It is a 200 by 100 child, separate from the stretched root that IsOverlay moves in depth.
template <class T>
T& BuildPopup(RectTransform& container) {
    RectTransform& rt = UIKit::Stretch(container, TypeName<T>());
    T& popup = rt.gameObject().AddComponent<T>();
    popup.transContent = UIKit::Child(rt, "Content", {0.5f, 0.5f}, {0, 0}, {200, 100});
    return popup;
}

struct Framework : ::testing::Test {
    World world;
    UIManager* manager = nullptr;

    void SetUp() override {
        journal.clear();
        // A fixed size makes positions predictable: {640, 360} in the camera test is the exact
        // centre.
        UISystem::Of(world).SetScreenSize({1280, 720});
        Canvas& canvas = UIKit::RootCanvas(world, "UILobby", 0);
        RectTransform& root = RectTransform::Of(canvas.gameObject());
        manager = &canvas.gameObject().AddComponent<UIManager>();
        // The containers are assigned after the component is attached, so they must be in place
        // before the first show, which hands one of them to a builder.
        manager->screenContainer = UIKit::Stretch(root, "Screens");
        manager->popupContainer = UIKit::Stretch(root, "Popups");
        // The missing-template checks depend on ScreenGamma and PopupOther staying out of these
        // registrations.
        manager->AddScreenTemplate<ScreenAlpha>(
            std::function<ScreenAlpha&(RectTransform&)>(Build<ScreenAlpha>));
        manager->AddScreenTemplate<ScreenBeta>(std::function<ScreenBeta&(RectTransform&)>(Build<ScreenBeta>));
        manager->AddPopupTemplate<PopupNotice>(
            std::function<PopupNotice&(RectTransform&)>(BuildPopup<PopupNotice>));
    }
    // Steps are a fixed 1/60 of a second, so Frames(30) is half a second of animation, however
    // fast the test runs.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(1.0f / 60.0f);
    }
};

TEST_F(Framework, ScreensAreBuiltOnceAndExactlyOneIsShown) {
    ScreenAlpha* alpha = manager->ShowScreen<ScreenAlpha>();
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetScreenType(), "ScreenAlpha");
    // The whole journal is compared, so the first show must initiate before showing and must not
    // record a hide.
    EXPECT_EQ(journal, (std::vector<std::string>{"alpha init", "alpha show"}));
    ScreenBeta* beta = manager->ShowScreen<ScreenBeta>();
    ASSERT_NE(beta, nullptr);
    EXPECT_FALSE(alpha->IsShown());
    EXPECT_TRUE(beta->IsShown());
    EXPECT_EQ(manager->GetCurrentScreen(), beta);

    // Back to a screen built before: the same instance, not initiated again.
    journal.clear();
    EXPECT_EQ(manager->ShowScreen<ScreenAlpha>(), alpha);
    EXPECT_EQ(journal, (std::vector<std::string>{"alpha show"}));
    // Showing the current screen again hides it, then shows it.
    journal.clear();
    manager->ShowScreen<ScreenAlpha>();
    EXPECT_EQ(journal, (std::vector<std::string>{"alpha hide", "alpha show"}));
    // Four ShowScreen calls over two types leave two instances.
    EXPECT_EQ(manager->dicScreenClones.size(), 2u);
    EXPECT_EQ(manager->GetScreen<ScreenBeta>(), beta);
}

TEST_F(Framework, AMissingScreenTemplateKeepsThePreviousScreenShown) {
    ScreenAlpha* alpha = manager->ShowScreen<ScreenAlpha>();
    LogCapture log;
    EXPECT_EQ(manager->ShowScreen<ScreenGamma>(), nullptr);
    EXPECT_TRUE(log.Contains("Missing screen type :ScreenGamma"));
    EXPECT_EQ(manager->GetCurrentScreen(), alpha);
    EXPECT_TRUE(alpha->IsShown());
    // The journal holds no hide at all, so the lookup has to fail before the current screen is
    // touched. Hiding it and showing it again would leave IsShown true but fail here.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "alpha hide"), 0);
    // GetScreen does not build a screen that is absent: it returns null and logs a message
    // different from the one ShowScreen logs.
    EXPECT_EQ(manager->GetScreen<ScreenGamma>(), nullptr);
    EXPECT_TRUE(log.Contains("Missing screen :ScreenGamma"));
}

TEST_F(Framework, PopupsAreCreatedOnFirstUseAndForgottenWhenClosed) {
    // Hiding a popup never shown creates it, hidden.
    PopupNotice* hidden = manager->HidePopup<PopupNotice>();
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->IsShown());
    EXPECT_EQ(manager->HidePopup<PopupNotice>(), hidden);

    // Showing it twice keeps one instance and replays the scale-in.
    EXPECT_EQ(manager->ShowPopup<PopupNotice>(), hidden);
    EXPECT_TRUE(hidden->IsShown());
    Frames(30);
    EXPECT_FLOAT_EQ(hidden->transContent->transform().localScale().x, 1.0f);
    manager->ShowPopup<PopupNotice>();
    // No frame runs between the call and this check, so ShowPopup itself puts the scale back to
    // 0.9; half a second later it has reached 1 again.
    EXPECT_FLOAT_EQ(hidden->transContent->transform().localScale().x, 0.9f);
    Frames(30);
    EXPECT_FLOAT_EQ(hidden->transContent->transform().localScale().x, 1.0f);

    // Despite its name this is a setter: true moves the popup's root to kOverlayDepth on z, false
    // returns it to 0.
    hidden->IsOverlay(true);
    EXPECT_FLOAT_EQ(hidden->transform().localPosition().z, PopupBase::kOverlayDepth);
    hidden->IsOverlay(false);
    EXPECT_FLOAT_EQ(hidden->transform().localPosition().z, 0.0f);

    // Popups do not hide the screen under them.
    ScreenAlpha* alpha = manager->ShowScreen<ScreenAlpha>();
    int closed = 0;
    hidden->OnCloseEvent = [&closed] { ++closed; };
    hidden->DoClose();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(alpha->IsShown());
    // Checked before a frame has passed: DoClose makes the manager forget the popup at once, so
    // the next show has to go back to the template.
    EXPECT_EQ(manager->FindPopup<PopupNotice>(), nullptr);
    Frames(1);
    PopupNotice* fresh = manager->ShowPopup<PopupNotice>();
    ASSERT_NE(fresh, nullptr);
    // A size of 1 means the closed popup left no stale entry beside the new one.
    EXPECT_EQ(manager->dicPopup.size(), 1u);

    LogCapture log;
    EXPECT_EQ(manager->ShowPopup<PopupOther>(), nullptr);
    EXPECT_TRUE(log.Contains("Missing popup type :PopupOther"));
}

TEST_F(Framework, TheCanvasIsDrawnThroughOneUICameraAtATime) {
    UISystem& ui = UISystem::Of(world);
    manager->ShowOrthographicCamera();
    EXPECT_TRUE(ui.orthographicCamera().active);
    EXPECT_FALSE(ui.perspectiveCamera().active);
    // Switching on a camera is not enough: the canvas must also point at it, so the addresses are
    // compared.
    EXPECT_EQ(manager->canvas->worldCamera, &ui.orthographicCamera());
    manager->ShowPerspectiveCamera();
    EXPECT_FALSE(ui.orthographicCamera().active);
    EXPECT_TRUE(ui.perspectiveCamera().active);
    EXPECT_TRUE(manager->IsPerspectiveCamera());
    // Still hit through the camera it is drawn with.
    manager->ShowScreen<ScreenAlpha>();
    EXPECT_FALSE(ui.RaycastAll({640, 360}).empty());
}

struct Dialogs : Framework {
    DialogManager* dialogs = nullptr;
    void SetUp() override {
        Framework::SetUp();
        // Ensure returns the existing manager when there is one, which the scene-load test checks
        // by address.
        dialogs = &DialogManager::Ensure(world);
    }
};

TEST_F(Dialogs, OneButtonDialogRunsItsActionThenCloses) {
    int retries = 0, closes = 0;
    // One action gives the one-button form, and OnShow's result lets the label be changed in the
    // same statement.
    dialogs->OnShow("Authentication Error!", "We were unable to connect.", [&retries] { ++retries; })
        .EditButtonName("Try Again");
    dialogs->OnCloseEvent = [&closes] { ++closes; };
    EXPECT_TRUE(dialogs->IsShowing());
    EXPECT_FALSE(dialogs->IsTwoButtons());
    EXPECT_EQ(dialogs->AgreeLabel(), "Try Again");
    Frames(20);
    // A player's tap on the button.
    EXPECT_TRUE(UISystem::Of(world).Press("UIDialog/Dialog/Content/BtnAgree"));
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(closes, 1);
    // IsShowing turns false with the tap, before another frame; the object's own active state is
    // checked 20 frames later because closing takes time.
    EXPECT_FALSE(dialogs->IsShowing());
    Frames(20);
    EXPECT_FALSE(dialogs->objDialog->activeSelf());
    // OnCloseEvent ran once and was cleared.
    dialogs->OnShow("a", "b", nullptr);
    dialogs->PressAgree();
    EXPECT_EQ(closes, 1);
}

TEST_F(Dialogs, ALaterDialogReplacesTheActionsOfTheOpenOne) {
    std::vector<std::string> ran;
    dialogs->OnShow("First", "one", [&ran] { ran.push_back("first"); });
    dialogs
        ->OnShow(
            "Second", "two", [&ran] { ran.push_back("yes"); }, [&ran] { ran.push_back("no"); })
        .EditButtonName("Retry", "Home");
    EXPECT_EQ(dialogs->Title(), "Second");
    EXPECT_EQ(dialogs->Content(), "two");
    EXPECT_TRUE(dialogs->IsTwoButtons());
    // With two actions the single agree button gives way to yes and no, so PressAgree returns
    // false and runs nothing. The journal of runs then holds "no" alone, which also shows that the
    // first dialog's action was dropped.
    EXPECT_FALSE(dialogs->PressAgree());  // hidden now
    EXPECT_TRUE(dialogs->PressNo());
    EXPECT_EQ(ran, (std::vector<std::string>{"no"}));
    EXPECT_EQ(dialogs->txtButtonYes->text(), "Retry");
    EXPECT_EQ(dialogs->txtButtonNo->text(), "Home");

    // A dialog shown while the last one is still closing stays up.
    dialogs->OnShow("Third", "three", [&ran] { ran.push_back("third"); });
    Frames(30);
    EXPECT_TRUE(dialogs->objDialog->activeSelf());
    EXPECT_TRUE(dialogs->IsShowing());
}

TEST_F(Dialogs, ASecondToastRestartsFromTheOriginWithItsText) {
    dialogs->Toast("first");
    // Read before any frame, while the toast still stands at its starting height.
    const float origin = dialogs->toastTrans->anchoredPosition().y;
    Frames(30);
    EXPECT_GT(dialogs->toastTrans->anchoredPosition().y, origin + 10);
    dialogs->ComingSoon();
    // The second toast must jump back to the origin. If it started from the height already
    // reached, repeated toasts would climb further each time.
    EXPECT_FLOAT_EQ(dialogs->toastTrans->anchoredPosition().y, origin);
    EXPECT_EQ(dialogs->ToastText(), "Coming Soon");
    EXPECT_TRUE(dialogs->IsToastShowing());
    // Frames for the full duration at 60 per second, with 5 spare so that rounding cannot leave
    // the toast a frame short.
    Frames(int(dialogs->duration * 60) + 5);
    EXPECT_FALSE(dialogs->IsToastShowing());
    EXPECT_NEAR(dialogs->toastTrans->anchoredPosition().y, origin + 100, 0.01f);
}

TEST_F(Dialogs, TheDialogManagerOutlivesSceneLoads) {
    // These handles test false once their object is destroyed, which a raw pointer could not
    // report.
    Ref<UIManager> sceneManager(manager);
    Ref<DialogManager> kept(dialogs);
    world.scenes().RegisterScene("Next", [](Scene&) {});
    world.scenes().LoadScene("Next");
    Frames(2);
    EXPECT_FALSE(sceneManager);  // the lobby's manager went with its scene
    ASSERT_TRUE(kept);
    EXPECT_EQ(&DialogManager::Ensure(world), dialogs);
}

class TabPage : public UITabContent {
public:
    // Counters rather than flags, so that a repeated show of the open tab would be noticed.
    int shows = 0, hides = 0;
    void OnShowTab() override { ++shows; }
    void OnHideTab() override { ++hides; }
};

TEST_F(Framework, TabsSelectTheDefaultAtStartAndIgnoreTheSelectedOne) {
    Canvas& canvas = UIKit::RootCanvas(world, "Tabs", 1);
    RectTransform& root = RectTransform::Of(canvas.gameObject());
    UITabMgr& tabs = root.gameObject().AddComponent<UITabMgr>();
    std::vector<TabPage*> pages;
    for (int i = 0; i < 3; ++i) {
        RectTransform& rt =
            UIKit::Child(root, "Tab" + std::to_string(i), {0, 0}, {float(i) * 200, 0}, {180, 80});
        UIKit::AddButton(rt, "tab", Color::White());
        UITabButton& button = rt.gameObject().AddComponent<UITabButton>();
        // The id is what ties a button to its page; the missing-page message at the end names it.
        button.tabId = static_cast<std::uint8_t>(i);
        tabs.tabButtons.emplace_back(button);
        if (i == 2) continue;  // tab 2 has no page
        TabPage& page = UIKit::Stretch(root, "Page" + std::to_string(i)).gameObject().AddComponent<TabPage>();
        page.tabId = static_cast<std::uint8_t>(i);
        tabs.tabContents.emplace_back(page);
        pages.push_back(&page);
    }
    // Set before the first frame, because the default tab is selected when the component starts.
    tabs.tabDefault = 1;
    Frames(1);
    EXPECT_EQ(pages[1]->shows, 1);
    EXPECT_TRUE(tabs.tabButtons[1]->selected());
    UISystem& ui = UISystem::Of(world);
    ui.Press("Tabs/Tab1");  // the open tab takes no click
    EXPECT_EQ(pages[1]->shows, 1);
    ui.Press("Tabs/Tab0");
    EXPECT_EQ(pages[1]->hides, 1);
    EXPECT_EQ(pages[0]->shows, 1);
    EXPECT_FALSE(tabs.tabButtons[1]->selected());
    LogCapture log;
    ui.Press("Tabs/Tab2");
    EXPECT_TRUE(log.Contains("Error, missing tab content :2"));
    // The old page is hidden even though the new tab has none to show, so a missing page leaves no
    // page open.
    EXPECT_EQ(pages[0]->hides, 1);
}

}  // namespace
}  // namespace kestrel
