/*
 * Drives the battle's screens in a world that is stepped by hand and checks what the UI, cameras
 * and figures show afterwards. Set-up prepares an offline world and builds the screens; a test
 * then creates the heroes it needs, and the newest hero's GUI part is left in a shared pointer.
 * Damage, kills, battle results and pointer presses are fed in through the same calls and events
 * the screens and heroes expose. Where an effect is worked out while the world steps, a test runs
 * some frames before it looks; where a call or event must act at once, it looks with no frame
 * between.
 */
#include "PresentationFixture.h"

#include <glm/geometric.hpp>
#include "combat/CombatLinks.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/visual/Camera.h"
#include "platform/visual/DiscRenderer.h"
#include "platform/visual/FigureRenderer.h"
#include "presentation/BattleResultPanel.h"
#include "presentation/BattleScreens.h"
#include "presentation/BulletDirectRange.h"
#include "presentation/CameraFollow.h"
#include "presentation/DesktopInput.h"
#include "presentation/FallenFigure.h"
#include "presentation/InputManager.h"
#include "presentation/MapCanvasController.h"
#include "presentation/MinimapCam.h"
#include "presentation/MinimapMgr.h"
#include "presentation/PlayerGUI.h"
#include "presentation/UIControlMgr.h"
#include "presentation/UIGameHud.h"
#include "presentation/UIGameNotify.h"
#include "presentation/UIHealth.h"
#include "presentation/UINotifyItem.h"
#include "services/Vibration.h"

#include <string>

namespace kestrel::test {
namespace {

// The whole battle screen in a headless offline world, and heroes carrying their GUI part.
class BattleScreensTest : public ::testing::Test {
protected:
    // Order matters: the weapon table goes into the GameDataMgr, which must already be in the
    // world because the lookup is dereferenced directly. The screens come last, and one frame lets
    // them take a first step before a test reads them.
    void SetUp() override {
        PrepareWorld(world);
        EnterOfflineRoom(world);
        world.FindObjectOfType<GameDataMgr>()->commonSkills.Set(TestWeapons());
        screens = &BattleScreens::Build(world);
        Frames(1);
    }

    // viewId 0: the next id of this client (its own hero); 2001: a hero of actor 2.
    PlayerManager& Hero(int viewId = 0, glm::vec3 at = glm::vec3(0.0f)) {
        // Skills, auto target and GUI part are added before OnInitiate, so they are in place when
        // the hero's initiation runs. A test with its own skill stubs must keep that order.
        PlayerManager& hero = BuildHero(world, HeroType::Tom, at);
        hero.gameObject().AddComponent<RecordingSkill>();
        hero.gameObject().AddComponent<StubPrivateSkill>();
        hero.gameObject().AddComponent<StubAutoTarget>();
        // Overwritten by each call, so a test with two heroes takes a reference to the first one's
        // GUI part before building the second.
        gui = &PlayerGUI::Attach(hero.gameObject(), hero);
        // Zero is the marker for "allocate one", so it can't be asked for as a real view id.
        hero.OnInitiate(viewId ? viewId : RealtimeSystem::Of(world).client().AllocateViewId(), -1);
        return hero;
    }

    // A fixed step of 0.02 s, so 50 frames make one second. Tests turn durations into frames by
    // dividing by the same 0.02; change the step and those divisions must change too. Zero or a
    // negative count does nothing.
    void Frames(int n) {
        for (; n > 0; --n) world.Step(0.02f);
    }
    UISystem& Ui() { return UISystem::Of(world); }
    static int RangeCount(PlayerManager& hero) {
        return static_cast<int>(hero.gameObject().GetComponentsInChildren<BulletDirectRange>(true).size());
    }

    World world;
    // Borrowed pointers that the fixture doesn't free: SetUp fills this one, and the GUI pointer
    // stays null until the first hero is built.
    BattleScreens* screens = nullptr;
    PlayerGUI* gui = nullptr;
};

TEST_F(BattleScreensTest, GuiGivesEachHeroOneBarThatFollowsHealthDisguiseAndDeath) {
    PlayerManager& mine = Hero();
    PlayerGUI& mineGui = *gui;
    PlayerManager& other = Hero(2001, {5, 0, 0});
    PlayerGUI& otherGui = *gui;

    ASSERT_NE(mineGui.UIHealthBar(), nullptr);
    ASSERT_NE(otherGui.UIHealthBar(), nullptr);
    EXPECT_EQ(UIHealthMgr::HealthOf(mine), mineGui.UIHealthBar());
    EXPECT_EQ(UIHealthMgr::HealthOf(other), otherGui.UIHealthBar());
    EXPECT_TRUE(mineGui.UIHealthBar()->isMine);
    EXPECT_FALSE(otherGui.UIHealthBar()->isMine);
    Frames(1);
    // The other hero was built second, so the own bar can't be last among its siblings merely
    // through creation order; the frame above gives the bars a chance to be sorted.
    Transform& mineBar = mineGui.UIHealthBar()->transform();
    EXPECT_EQ(mineBar.GetSiblingIndex(), mineBar.parent()->childCount() - 1) << "the own bar is drawn on top";
    // Only the owned hero aims; the controls reuse its indicator rather than making a second.
    EXPECT_EQ(RangeCount(mine), 1);
    EXPECT_EQ(RangeCount(other), 0);
    EXPECT_NE(mineGui.RangeMgr(), nullptr);

    // Read back with no frame between: the bar has to follow within the AddHealth call itself. The
    // expected value also relies on a hero starting at full health.
    mine.AddHealth(-300);
    EXPECT_EQ(mineGui.UIHealthBar()->currentHp, kMaxHealth - 300);

    UIHealth& bar = *otherGui.UIHealthBar();
    otherGui.IsMischief(true);
    EXPECT_FALSE(bar.Visible());
    otherGui.IsMischief(false);
    EXPECT_TRUE(bar.Visible());

    // Raises the event directly rather than dealing damage, so what is tested is the GUI's
    // reaction to the event, apart from the rest of dying.
    mine.OnDeadEvent.Invoke();
    EXPECT_FALSE(mineGui.UIHealthBar()->Visible());
    EXPECT_FALSE(mineGui.RangeMgr()->gameObject().activeSelf());
}

TEST_F(BattleScreensTest, AttachedTwiceStaysOnePart) {
    PlayerManager& hero = Hero();
    // A repeated Attach hands back the part that is already there; comparing addresses shows it,
    // and the count below rules out a second one beside it.
    EXPECT_EQ(&PlayerGUI::Attach(hero.gameObject(), hero), gui);
    EXPECT_EQ(hero.gameObject().GetComponents<PlayerGUI>().size(), 1u);
    EXPECT_FALSE(PlayerGUI::AddToHeroTemplate("no such template"));
}

TEST_F(BattleScreensTest, BindingTheLocalHeroPointsControlsCamerasAndMinimapAtIt) {
    PlayerManager& hero = Hero();  // its initiation reaches the screens through BindLocalCharacter
    // Binds the same hero a second time, so the checks below also require that binding again does
    // no harm.
    screens->BindLocalCharacter(hero);
    EXPECT_EQ(screens->LocalHero(), &hero);
    EXPECT_EQ(screens->ui.controls->playerMgr.get(), &hero);
    EXPECT_EQ(screens->ui.camera->target.get(), &hero.gameObject());
    EXPECT_EQ(screens->ui.minimapCamera->target.get(), &hero.gameObject());
    // The map is given the hero's body object, whereas both cameras are given the hero's root
    // object.
    EXPECT_EQ(screens->ui.map->mainPlayer.get(), &hero.TransBody().gameObject());
    EXPECT_EQ(screens->desktop->controls.get(), screens->ui.controls.get());

    PlayerManager& killer = Hero(2001, {4, 0, 4});
    screens->Spectate(killer);
    EXPECT_EQ(screens->ui.camera->target.get(), &killer.gameObject());
}

TEST_F(BattleScreensTest, KillsGoToTheFeedAndTheCoverLifts) {
    screens->PushKill("Ann", "Bob");
    Frames(1);
    EXPECT_EQ(screens->ui.notify->ShownCount(), 1);
    // A kill in the feed must not lift the loading cover; it stays until HideLoading is called.
    EXPECT_TRUE(screens->loading->activeSelf());
    screens->HideLoading();
    EXPECT_FALSE(screens->loading->activeSelf());
}

// A kill reads "killer [how] victim"; the local hero's own kill is confirmed in large letters.
TEST_F(BattleScreensTest, KillsReadKillerMarkVictimAndTheLocalHerosKillIsConfirmed) {
    PlayerManager& mine = Hero();
    screens->BindLocalCharacter(mine);
    mine.info.displayName = "Me";
    PlayerManager& rex = Hero(2001, {4, 0, 0});
    rex.info.displayName = "Rex";
    PlayerManager& bob = Hero(2002, {8, 0, 0});
    bob.info.displayName = "Bob";
    Text& confirm = *screens->ui.hud->txtKillConfirm.get();

    // Somebody else's kill goes first, while the confirmation is still untouched, so its zero
    // alpha proves that this kill didn't raise it.
    screens->PushKillBy(&rex, "Rex", bob);
    Frames(1);
    UINotifyItem* shown = nullptr;
    // Slots can be empty or inactive. One kill has been pushed, so the single active item is the
    // one wanted.
    for (auto& item : screens->ui.notify->objItems)
        if (item && item->gameObject().activeSelf()) shown = item.get();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->txtKiller->text(), "Rex");
    EXPECT_EQ(shown->txtDier->text(), "Bob");
    // The stand-in heroes carry no weapon records: the feed's own mark.
    EXPECT_EQ(shown->imgCause->sprite, "ui/kill_mark");
    const UIRect killer = shown->txtKiller->rectTransform().worldRect();
    const UIRect cause = shown->imgCause->rectTransform().worldRect();
    const UIRect dier = shown->txtDier->rectTransform().worldRect();
    // Compares right edges with left edges, so the three parts must stand in reading order without
    // overlapping; touching is allowed.
    EXPECT_LE(killer.x + killer.width, cause.x);
    EXPECT_LE(cause.x + cause.width, dier.x);
    EXPECT_EQ(confirm.color().a, 0.0f) << "somebody else's kill is not confirmed";

    screens->PushKillBy(&mine, "Me", rex);
    Frames(2);
    EXPECT_EQ(confirm.plainText(), "Knocked out Rex");
    EXPECT_GT(confirm.color().a, 0.9f);
    // The cast drops any fraction of a frame, and the five extra frames cover that and leave the
    // fade time to finish.
    Frames(static_cast<int>(UIGameHud::kConfirmSeconds / 0.02f) + 5);
    EXPECT_LT(confirm.color().a, 0.05f) << "the confirmation fades";
}

// Hits on the local hero flash the screen's edge; a heavy one, and the weapons' explosions and
// shots, shake the camera, which comes back to rest; hits on others do neither.
TEST_F(BattleScreensTest, HitsFlashTheEdgeAndHeavyOnesAndExplosionsShakeTheCamera) {
    PlayerManager& mine = Hero();
    screens->BindLocalCharacter(mine);
    PlayerManager& other = Hero(2001, {4, 0, 0});
    Image& flash = *screens->ui.notify->imgHurtFlash.get();
    Vibration& shaker = *screens->ui.shaker.get();
    // The shaker must sit on the main camera's own object, and the follow script must use that
    // same camera; otherwise a shake could pass the checks below without moving the view.
    ASSERT_EQ(Camera::Main(world), shaker.gameObject().GetComponent<Camera>()) << "the view is the shaker's";
    ASSERT_EQ(screens->ui.camera->GetCamera(), Camera::Main(world));
    Frames(1);
    EXPECT_EQ(flash.color().a, 0.0f);
    EXPECT_FALSE(shaker.isShaking());

    other.ReceivedDamageRPC(static_cast<std::int16_t>(kMaxHealth / 2));
    Frames(1);
    EXPECT_EQ(flash.color().a, 0.0f) << "another hero's hit";
    EXPECT_FALSE(shaker.isShaking());

    // The two hits on the local hero bracket the limit for a heavy one: a fiftieth of full health
    // (2%) must flash without shaking, a fifth (20%) must shake. The exact limit between them is
    // left open.
    mine.ReceivedDamageRPC(static_cast<std::int16_t>(kMaxHealth / 50));  // a light hit
    Frames(1);
    EXPECT_GT(flash.color().a, 0.2f);
    EXPECT_FALSE(shaker.isShaking());
    Frames(static_cast<int>(UIGameNotify::kHurtSeconds / 0.02f) + 2);
    EXPECT_EQ(flash.color().a, 0.0f) << "the flash fades";

    mine.ReceivedDamageRPC(static_cast<std::int16_t>(kMaxHealth / 5));  // a heavy hit
    Frames(2);
    EXPECT_TRUE(shaker.isShaking());
    EXPECT_GT(glm::length(shaker.transform().localPosition()), 0.0f);
    // Taking a shake as a full turn of 2 pi, eight last 8 * 6.28 / 60 = 0.84 s, and 100 frames are
    // 2 s. The rest position is then compared exactly, so the offset must be reset, not just
    // become small.
    Frames(100);  // eight shakes at 60 radians a second are over in under a second
    EXPECT_FALSE(shaker.isShaking());
    EXPECT_EQ(shaker.transform().localPosition(), glm::vec3(0.0f)) << "the camera is back at rest";

    // The camera has to be at rest before this, or the check below could be seeing the tail of the
    // previous shake.
    CombatLinks::Of(world).OnVibrate.Invoke();
    Frames(2);
    EXPECT_TRUE(shaker.isShaking());
}

TEST_F(BattleScreensTest, ABlowMakesAHeroFlinchAndAKnockOutLeavesAFallingCopyThatGoesAway) {
    PlayerManager& mine = Hero();
    screens->BindLocalCharacter(mine);
    PlayerManager& other = Hero(2001, {4, 0, 2});
    Frames(1);
    Animator& animator = *other.TransBody().gameObject().GetComponent<Animator>();
    const int reaction = animator.GetLayerIndex("Reaction");
    // A missing layer would give a negative index, which the state checks below could not use.
    ASSERT_GE(reaction, 0);
    other.ReceivedDamageRPC(static_cast<std::int16_t>(kMaxHealth / 10));
    Frames(2);
    EXPECT_TRUE(animator.IsName(reaction, "Hit")) << "every copy of a hero flinches when it is hit";
    // 30 frames are 0.6 s, by which time the flinch must have returned to the empty state.
    Frames(30);
    EXPECT_TRUE(animator.IsName(reaction, "Empty"));
    EXPECT_EQ(world.Find("Fallen Hero"), nullptr);

    // Place and colour are taken before the blow, since the hero is switched off by it and the
    // copy is compared with how it looked while standing.
    const glm::vec3 at = other.TransBody().position();
    const Color colour = other.TransBody().gameObject().GetComponent<FigureRenderer>()->color();
    // Full health must fit in 16 bits (at most 32767) for this cast to keep its value. The copy is
    // looked up straight afterwards with no frame, so it has to be made within this call.
    other.ReceivedDamageRPC(static_cast<std::int16_t>(kMaxHealth));  // the blow that knocks it out
    EXPECT_FALSE(other.gameObject().activeSelf()) << "the character leaves the map at once";
    GameObject* fallen = world.Find("Fallen Hero");
    ASSERT_NE(fallen, nullptr);
    EXPECT_EQ(fallen->transform().position(), at);
    auto* figure = fallen->GetComponent<FigureRenderer>();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->color(), colour.WithAlpha(1));
    EXPECT_EQ(figure->stance, WeaponStance::None);
    auto* fall = fallen->GetComponent<Animator>();
    ASSERT_NE(fall, nullptr);
    EXPECT_TRUE(fall->IsName(fall->GetLayerIndex("Reaction"), "Die"));
    DiscRenderer* ring = fallen->GetComponentInChildren<DiscRenderer>();
    ASSERT_NE(ring, nullptr);
    const float startRadius = ring->radius;
    Frames(10);
    EXPECT_GT(ring->radius, startRadius) << "the ring spreads";
    EXPECT_LT(ring->color().a, 0.9f) << "and fades";
    // Only one copy, though the owner also reports the death.
    other.Fall();
    int copies = 0;
    // Counts over the scene's roots because a lookup by name returns one object and would not
    // reveal a duplicate. Each comparison adds 0 or 1.
    for (GameObject* root : world.scenes().activeScene().GetRootGameObjects())
        copies += root->GetComponent<FallenFigure>() != nullptr;
    EXPECT_EQ(copies, 1);
    Frames(static_cast<int>(FallenFigure::kSeconds / 0.02f) + 2);
    EXPECT_EQ(world.Find("Fallen Hero"), nullptr) << "the copy removes itself";
}

TEST_F(BattleScreensTest, ResultPanelSaysWhoWonAndItsButtonsWorkEvenWithBattleInputOff) {
    BattleResultPanel& panel = *screens->result;
    int again = 0, quit = 0;
    panel.OnPlayAgain.Add([&] { ++again; });
    panel.OnQuit.Add([&] { ++quit; });
    Frames(1);

    // Hidden, the panel takes no presses.
    EXPECT_FALSE(panel.IsShown());
    // The press is judged by the counter; the direct PlayAgain call below must refuse as well, so
    // hiding guards both ways in.
    Ui().Press("UIResult/Panel/BtnPlayAgain");
    EXPECT_FALSE(panel.PlayAgain());
    EXPECT_EQ(again, 0);

    PlayerManager& killer = Hero(2001);
    killer.info.displayName = "Rex";
    struct Case {
        bool victory;
        const char* title;
        const char* detail;
    };
    const Case cases[] = {{false, "Defeat", "Rank #4 - defeated by Rex"},
                          {true, "Victory!", "Tom is the last one standing"}};
    for (const Case& c : cases) {
        // Hiding first makes each case start from a hidden panel, so IsShown can't pass on what
        // the previous case left. On the first pass the panel is already hidden, which must be
        // harmless.
        panel.Hide();
        screens->SetTouchInput(false);  // the battle turns input off around its end
        if (c.victory) {
            screens->ShowVictory(HeroType::Tom);
        } else {
            screens->ShowDefeat(4, &killer);
        }
        Frames(1);
        EXPECT_TRUE(panel.IsShown());
        EXPECT_EQ(panel.IsVictory(), c.victory);
        EXPECT_EQ(panel.Title(), c.title);
        EXPECT_EQ(panel.Detail(), c.detail);
    }
    // Touch input is still off here from the last case. The second press also needs the panel to
    // remain up after the first.
    EXPECT_TRUE(Ui().Press("UIResult/Panel/BtnPlayAgain"));
    EXPECT_TRUE(Ui().Press("UIResult/Panel/BtnQuit"));
    EXPECT_EQ(again, 1);
    EXPECT_EQ(quit, 1);

    // Shown over a panel that is already up: the new text must replace the old at once, without a
    // Hide or a frame.
    screens->ShowDefeat(2, nullptr);  // the zone or a leaver: no killer to name
    EXPECT_EQ(panel.Detail(), "Rank #2");

    killer.info.displayName = "<color=#FF0000>Rex</color>";  // a name is drawn as typed
    screens->ShowDefeat(3, &killer);
    EXPECT_EQ(panel.Detail(), "Rank #3 - defeated by <color=#FF0000>Rex</color>");
}

// The window sends the mouse through the desktop shortcuts while a battle screen exists; a click
// on the result panel's buttons must reach them, and not fire a weapon under the panel.
TEST_F(BattleScreensTest, MouseClicksOnResultPanelButtonsPlayAgainAndQuit) {
    world.CreateObject("InputManager").AddComponent<InputManager>();  // as the window has
    Hero();
    Frames(2);
    BattleResultPanel& panel = *screens->result;
    int again = 0, quit = 0;
    panel.OnPlayAgain.Add([&] { ++again; });
    panel.OnQuit.Add([&] { ++quit; });
    screens->ShowDefeat(3, nullptr);
    Frames(1);
    // The hero fell first; the battle ends afterwards and switches the battle's input off.
    screens->SetTouchInput(false);
    ASSERT_TRUE(panel.IsShown());
    DesktopInput& desktop = *screens->desktop;
    // Uses EXPECT because googletest's fatal ASSERT macros need a function returning void. For a
    // missing button it returns (-1, -1), a point off the screen, so the later click misses and
    // the counts fail too.
    auto centre = [&](const char* path) {
        GameObject* button = Ui().Find(path);
        EXPECT_NE(button, nullptr) << path;
        return button ? RectTransform::Of(*button).screenCenter() : glm::vec2(-1);
    };
    struct Case {
        const char* path;
        bool throughDesktop;
        int again, quit;
    };
    // The expected counts are running totals, not per click: after the third row Play Again has
    // been pressed twice and Quit once. The rows therefore depend on their order.
    const Case cases[] = {{"UIResult/Panel/BtnPlayAgain", true, 1, 0},
                          {"UIResult/Panel/BtnQuit", true, 1, 1},
                          {"UIResult/Panel/BtnPlayAgain", false, 2, 1},
                          {"UIResult/Panel/BtnQuit", false, 2, 2}};
    for (const Case& c : cases) {
        glm::vec2 at = centre(c.path);
        if (c.throughDesktop) {
            // Press and release are a frame apart, as a real click would be, so the button must
            // hold its press across a step.
            desktop.MouseMove(at);
            desktop.MouseDown(DesktopInput::MouseButton::Left, at);
            Frames(1);
            desktop.MouseUp(DesktopInput::MouseButton::Left, at);
        } else {
            // The same click sent straight to the UI system as pointer 0, bypassing the desktop
            // shortcuts; both routes must reach the buttons.
            Ui().PointerDown(0, at);
            Frames(1);
            Ui().PointerUp(0, at);
        }
        Frames(1);
        EXPECT_EQ(again, c.again) << c.path << (c.throughDesktop ? " via desktop" : " as a finger");
        EXPECT_EQ(quit, c.quit) << c.path << (c.throughDesktop ? " via desktop" : " as a finger");
    }
    // A click on the dim around the panel does neither.
    desktop.MouseDown(DesktopInput::MouseButton::Left, {5, 5});
    desktop.MouseUp(DesktopInput::MouseButton::Left, {5, 5});
    Frames(1);
    // Still the totals of the last table row, so the click at (5, 5) added nothing.
    EXPECT_EQ(again, 2);
    EXPECT_EQ(quit, 2);
}

TEST_F(BattleScreensTest, MinimapCameraDrawsInsideTheScaledFrameAtEverySize) {
    // The first two sizes share a 16:9 shape and differ in scale; 800 by 600 is 4:3, which catches
    // a mix-up of width and height scaling.
    const glm::vec2 sizes[] = {{1280, 720}, {1920, 1080}, {800, 600}};
    for (glm::vec2 size : sizes) {
        Ui().SetScreenSize(size);
        Frames(2);
        const UIRect frame = screens->ui.map->mapRect->worldRect();
        const ViewRect view = screens->ui.minimapCamera->gameObject().GetComponent<Camera>()->rect;
        // The camera's rectangle is in fractions of the screen and the frame's in pixels, so it is
        // multiplied up first: at 1280 wide, a fraction of 0.25 is pixel 320. Half a pixel of
        // difference is allowed.
        EXPECT_NEAR(view.x * size.x, frame.x, 0.5f) << size.x;
        EXPECT_NEAR(view.y * size.y, frame.y, 0.5f) << size.x;
        EXPECT_NEAR(view.width * size.x, frame.width, 0.5f) << size.x;
        EXPECT_NEAR(view.height * size.y, frame.height, 0.5f) << size.x;
        EXPECT_LT(frame.x + frame.width, size.x / 2);  // top left
        // The y axis runs up, so a lower edge above the middle means the frame is in the top half:
        // above 300 at 800 by 600.
        EXPECT_GT(frame.y, size.y / 2);
    }
}

// The map's picture is drawn only while the HUD is: not before its intro, not over the result.
TEST_F(BattleScreensTest, MinimapCameraDrawsOnlyWhileTheHudShows) {
    Camera& camera = *screens->ui.minimapCamera->gameObject().GetComponent<Camera>();
    UIGameHud& hud = *screens->ui.hud.get();
    // The camera's state is read after a frame each time the HUD changes, since it may follow one
    // step later.
    Frames(1);
    EXPECT_FALSE(hud.Visible());
    EXPECT_FALSE(camera.enabled());
    hud.SetVisible(true);
    Frames(1);
    EXPECT_TRUE(camera.enabled());
    hud.SetVisible(false);  // the battle ended
    Frames(1);
    EXPECT_FALSE(camera.enabled());
}

}  // namespace
}  // namespace kestrel::test
