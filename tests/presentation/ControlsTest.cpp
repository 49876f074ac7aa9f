/*
 * Drives the battle controls with a simulated finger, keys and mouse, and checks which shots reach
 * the hero and what the aiming display shows. Input goes through the UI system or DesktopInput to
 * the skill buttons, and the shots end up in the recording skill's lists, which the tests read. A
 * usual test builds the local hero, arms a weapon, holds and drags its button, looks at the range
 * indicator while the finger is still down, then releases and counts the shots. Time moves only
 * when a test steps frames, so a check placed right after an event sees the state before the next
 * update.
 */
#include "PresentationFixture.h"

#include "platform/core/Layers.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/visual/Camera.h"
#include "presentation/BulletDirectRange.h"
#include "presentation/DesktopInput.h"
#include "presentation/Joystick.h"
#include "presentation/UIBaseSkillButton.h"
#include "presentation/UIHealth.h"
#include "presentation/UIItemButton.h"
#include "presentation/UISkillInput.h"

#include <glm/geometric.hpp>

namespace kestrel::test {
namespace {

constexpr const char* kBomb = "UIControl/SkillInput/BtnBomb";
constexpr const char* kLongGun = "UIControl/SkillInput/BtnLongGun";
constexpr const char* kShortGun = "UIControl/SkillInput/BtnShortGun";
constexpr const char* kSkill = "UIControl/SkillInput/BtnSkill";
// Down, drag and up must carry the same pointer id to count as one gesture, so the helpers and
// tests share this one.
constexpr int kFinger = 7;

// Adds short names for the buttons, the range indicator and the press-drag-release steps. The
// accessors dereference what they find without a check, so a wrong path or a hero without an
// indicator stops the run instead of failing an expectation.
class ControlsTest : public BattleScreen {
protected:
    UISkillInput& Skills() { return *ui.controls->uiSkillsMgr.get(); }
    UIBaseSkillButton& Button(const char* path) {
        return *Ui().Find(path)->GetComponent<UIBaseSkillButton>();
    }
    BulletDirectRange& Indicator(PlayerManager& hero) {
        return *hero.gameObject().GetComponentInChildren<BulletDirectRange>(true);
    }
    // The drag length in screen pixels that counts as a full aim. Half of it gives an aim of
    // length 0.5, as the bomb test checks.
    float MaxRadius() { return Skills().maxRadius; }
    // Press a button, drag by `offset` screen pixels (one frame per step), but do not release.
    void Hold(const char* path, glm::vec2 offset) {
        // Read before the press, so the drag is measured from the button's resting place.
        glm::vec2 centre = Ui().ScreenCenterOf(path);
        Ui().PointerDown(kFinger, centre);
        Frames(1);
        Ui().PointerDrag(kFinger, centre + offset);
        Frames(1);
    }
    // Takes an absolute screen point, while Hold takes an offset from the button's centre. Callers
    // that want to release where they held must add the centre themselves.
    void Release(glm::vec2 at) {
        Ui().PointerUp(kFinger, at);
        Frames(1);
    }
    // The weapon is given to the hero, not to the recording skill, whose SetActiveSkill does
    // nothing. One frame then passes before the caller presses the button.
    void Arm(PlayerManager& hero, CommonSkillType type) {
        hero.SetActiveSkill(type, CommonSkillLevel::common);
        Frames(1);
    }
};

TEST_F(ControlsTest, TapFiresWithAZeroAimAndTheSkillGoesAtTheTargetOrAhead) {
    PlayerManager& hero = LocalHero();
    Arm(hero, CommonSkillType::longGun);
    ASSERT_TRUE(Ui().Press(kLongGun));
    ASSERT_EQ(skill->weaponShots.size(), 1u);
    EXPECT_EQ(skill->weaponShots[0].first, CommonSkillType::longGun);
    EXPECT_EQ(skill->weaponShots[0].second, glm::vec2(0.0f));  // the weapon aims a zero value itself

    struct Case {
        std::optional<glm::vec3> target;
        std::optional<glm::vec2> expected;  // none: along the hero's facing at the tap
    };
    // World x becomes aim x and world z becomes aim y, and the distance is dropped: a target at
    // (3, 0, 0) gives (1, 0), and one at (0, 0, -2) gives (0, -1).
    const Case cases[] = {{glm::vec3(3, 0, 0), glm::vec2(1, 0)},
                          {std::nullopt, std::nullopt},
                          {glm::vec3(0, 0, -2), glm::vec2(0, -1)}};
    for (const Case& c : cases) {
        autoTarget->target = c.target;
        // Read just before the press, so the expectation still holds if an earlier case turned the
        // hero.
        glm::vec2 expected = c.expected ? *c.expected : hero.GetForward2D();
        // The previous case started the skill's cooldown, and a release during a cooldown sends
        // nothing. Without this reset the second case would record no shot.
        Button(kSkill).SetTimeCountDown(0);
        skill->skillShots.clear();
        ASSERT_TRUE(Ui().Press(kSkill));
        ASSERT_EQ(skill->skillShots.size(), 1u);
        EXPECT_NEAR(skill->skillShots[0].x, expected.x, 1e-4f);
        EXPECT_NEAR(skill->skillShots[0].y, expected.y, 1e-4f);
    }
}

TEST_F(ControlsTest, HalfDragThrowsTheBombToHalfItsRangeAndTheDiscStopsAtWalls) {
    PlayerManager& hero = LocalHero();
    Arm(hero, CommonSkillType::bomb);
    // Half the full drag, straight up, aims at half the range: 0.5 x 10 = 5 units ahead.
    Hold(kBomb, {0, MaxRadius() / 2});
    BulletDirectRange& indicator = Indicator(hero);
    EXPECT_EQ(indicator.currRangeType, UIRangeType::point);
    // The outline is a circle around the hero, so its width is twice the range: 20 for the bomb.
    EXPECT_NEAR(indicator.rectrOutline->size().x, 2 * kBombRange, 1e-3f);
    EXPECT_NEAR(indicator.recttrPointRange->anchoredPosition().y, kBombRange / 2, 1e-2f);
    EXPECT_NEAR(indicator.recttrPointRange->size().x, 4.0f, 1e-3f);  // 2 x radius

    // A wall three units ahead: the disc rests against it.
    {
        GameObject& wall = world.CreateObject("Wall");
        wall.layer = Layers::NameToLayer("StaticObject");
        // The box is 1 deep and centred at z = 3.5, so its near face is at z = 3. That is short of
        // the 5 units the disc had reached, so the disc has to come back.
        wall.transform().SetPosition({0, 1, 3.5f});
        wall.AddComponent<BoxCollider>(glm::vec3(6, 2, 1));
    }
    // The finger does not move here, so the disc has to react to the new wall through the frame
    // updates alone.
    Frames(2);
    EXPECT_NEAR(indicator.recttrPointRange->anchoredPosition().y, 3.0f, 0.1f);

    // The same point as the hold, so the release does not change the aim.
    Release(Ui().ScreenCenterOf(kBomb) + glm::vec2(0, MaxRadius() / 2));
    ASSERT_EQ(skill->weaponShots.size(), 1u);
    EXPECT_EQ(skill->weaponShots[0].first, CommonSkillType::bomb);
    // The wall shortens only the drawn disc. The aim that is sent keeps the drag's fraction, 0.5,
    // and not the 0.3 that the disc's place would suggest.
    EXPECT_NEAR(glm::length(skill->weaponShots[0].second), 0.5f, 1e-3f);
    EXPECT_NEAR(skill->weaponShots[0].second.y, 0.5f, 1e-3f);
    // The tolerance covers the 0.02 s frame that Release steps after the cooldown has started.
    EXPECT_NEAR(Button(kBomb).TimeCountDown(), kBombCooldown, 0.05f);  // started at the release
    EXPECT_EQ(indicator.rectrOutline->size(), glm::vec2(0.0f));        // hidden after the throw
}

TEST_F(ControlsTest, LongGunStripEndsAtTheFirstWall) {
    PlayerManager& hero = LocalHero();
    Arm(hero, CommonSkillType::longGun);
    {
        GameObject& wall = world.CreateObject("Wall");
        wall.layer = Layers::NameToLayer("StaticObject");
        // The box is 1 wide and centred at x = 5.5, so its near face is at x = 5, well inside the
        // long gun's range of 12.
        wall.transform().SetPosition({5.5f, 1, 0});
        wall.AddComponent<BoxCollider>(glm::vec3(1, 2, 6));
    }
    Hold(kLongGun, {MaxRadius(), 0});
    RectTransform& strip = *Indicator(hero).rectrDirectRange.get();
    // The strip starts AHEAD_OF_DIRECT in front of the hero, so that much is taken off the 5 units
    // to the wall.
    EXPECT_NEAR(strip.size().y, 5.0f - BulletDirectRange::AHEAD_OF_DIRECT, 0.1f);
    EXPECT_NEAR(strip.size().x, BulletDirectRange::DIRECT_RANGE_SIZE_X, 1e-4f);
    // A strip with no rotation points up the screen. A quarter turn clockwise to +x is -90
    // degrees, which reads back as 270.
    EXPECT_NEAR(strip.transform().localEulerAngles().z, 270.0f, 0.1f);  // turned to +x
    Release(Ui().ScreenCenterOf(kLongGun) + glm::vec2(MaxRadius(), 0));
}

TEST_F(ControlsTest, ReleaseOnTheCancelZoneFiresNothingAndFreesTheHero) {
    PlayerManager& hero = LocalHero();
    Arm(hero, CommonSkillType::bomb);
    // A short drag is enough here: the aim only has to be under way, so that the cancel image
    // shows and the hero's rotation is locked.
    Hold(kBomb, {0, 40});
    EXPECT_TRUE(hero.LockRotation());  // turned by the aim
    RectTransform& cancel = *Skills().recttrCancleImg.get();
    // The cancel image has a size only during an aim. This one is taken before the finger reaches
    // it, as the base for the enlarged size checked below.
    glm::vec2 shown = cancel.sizeDelta();
    EXPECT_GT(shown.x, 0);
    glm::vec2 zone = cancel.screenCenter();
    Ui().PointerDrag(kFinger, zone);
    // No frame is stepped after the drag, so the image has to grow within the drag event itself.
    EXPECT_EQ(cancel.sizeDelta(), shown + UISkillInput::SCALE_EFFECT_CANCLE_IMAGE);
    Release(zone);
    EXPECT_TRUE(skill->weaponShots.empty());
    // A cancelled throw costs nothing: the cooldown stays at zero, the rotation lock is lifted,
    // the image shrinks to nothing and no button remains current.
    EXPECT_EQ(Button(kBomb).TimeCountDown(), 0.0f);
    EXPECT_FALSE(hero.LockRotation());
    EXPECT_EQ(cancel.sizeDelta(), glm::vec2(0.0f));
    EXPECT_EQ(Skills().CurrentButton(), nullptr);
}

TEST_F(ControlsTest, UntakenWeaponTakesNoInputAndShowsNothing) {
    PlayerManager& hero = LocalHero();
    UIBaseSkillButton& shotgun = Button(kShortGun);
    EXPECT_FALSE(shotgun.skillIsActive);
    // Press reports whether a control took the touch, and a button whose weapon is not held
    // refuses it.
    EXPECT_FALSE(Ui().Press(kShortGun));
    Hold(kShortGun, {0, 60});
    EXPECT_EQ(Skills().CurrentButton(), nullptr);
    EXPECT_EQ(Indicator(hero).rectrOutline->size(), glm::vec2(0.0f));
    // The finger has to be lifted even though nothing took it, because the second half of the test
    // presses again with the same id.
    Release(Ui().ScreenCenterOf(kShortGun) + glm::vec2(0, 60));
    EXPECT_TRUE(skill->weaponShots.empty());

    // Picked up: the same press now aims its cone.
    Arm(hero, CommonSkillType::shortgun);
    Hold(kShortGun, {0, 60});
    EXPECT_EQ(Skills().CurrentButton(), &shotgun);
    EXPECT_EQ(Indicator(hero).currRangeType, UIRangeType::angle);
    Release(Ui().ScreenCenterOf(kShortGun) + glm::vec2(0, 60));
    // Exactly one shot, so the refused presses were not kept and fired later.
    EXPECT_EQ(skill->weaponShots.size(), 1u);
}

TEST_F(ControlsTest, ReleaseDuringCooldownToastsAndSendsNothing) {
    PlayerManager& hero = LocalHero();
    Arm(hero, CommonSkillType::longGun);
    ASSERT_TRUE(Ui().Press(kLongGun));
    // The button still takes this press, so the result is true. The shot is refused at the
    // release, because the first press started a one second cooldown.
    ASSERT_TRUE(Ui().Press(kLongGun));
    EXPECT_EQ(skill->weaponShots.size(), 1u);
    // The toast appears on the hero's own health bar, which LocalHero creates. Without a bar there
    // would be nowhere to read it.
    UIHealth* bar = UIHealthMgr::HealthOf(hero);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->txtToast->text(), "Cooldown");
    EXPECT_GT(bar->txtToast->color().a, 0.9f);
    // Steps just past the one second gun cooldown, so that the third press may fire.
    Seconds(kGunCooldown + 0.1f);
    ASSERT_TRUE(Ui().Press(kLongGun));
    EXPECT_EQ(skill->weaponShots.size(), 2u);
}

// The cooldown's shade is the button's round face (a disc picture over the button's whole
// rect, so the pie never spills past the ring) and the seconds left read on top of it.
TEST_F(ControlsTest, CooldownShadeIsTheButtonsFaceAndCountsWholeSeconds) {
    PlayerManager& hero = LocalHero();
    Arm(hero, CommonSkillType::bomb);
    // Only the bomb is armed, yet all four buttons are checked: the shade's picture and place do
    // not depend on holding the weapon.
    for (const char* path : {kBomb, kLongGun, kShortGun, kSkill}) {
        UIBaseSkillButton& button = Button(path);
        ASSERT_NE(button.imgCooldown.get(), nullptr) << path;
        EXPECT_EQ(button.imgCooldown->sprite, BattleUIBuilder::kCooldownShadeSprite) << path;
        const UIRect face = RectTransform::Of(button.gameObject()).worldRect();
        const UIRect shade = button.imgCooldown->rectTransform().worldRect();
        EXPECT_NEAR(shade.x, face.x, 0.5f) << path;
        EXPECT_NEAR(shade.y, face.y, 0.5f) << path;
        EXPECT_NEAR(shade.width, face.width, 0.5f) << path;
        EXPECT_NEAR(shade.height, face.height, 0.5f) << path;
    }
    UIBaseSkillButton& bomb = Button(kBomb);
    ASSERT_NE(bomb.txtCooldown.get(), nullptr);
    EXPECT_EQ(bomb.txtCooldown->text(), "");
    ASSERT_TRUE(Ui().Press(kBomb));  // a two second cooldown
    EXPECT_EQ(bomb.txtCooldown->text(), "2");
    EXPECT_NEAR(bomb.imgCooldown->fillAmount(), 1.0f, 0.02f);
    Seconds(1.2f);
    // 1.2 s into a two second cooldown leaves 0.8 s. The label shows 1 and not 0, while the fill
    // shows the exact share, 0.8 / 2 = 0.4.
    EXPECT_EQ(bomb.txtCooldown->text(), "1");
    EXPECT_NEAR(bomb.imgCooldown->fillAmount(), 0.4f, 0.03f);
    Seconds(1.0f);
    // 2.2 s have passed, so the cooldown is over: the label is empty rather than "0", and the
    // shade is gone.
    EXPECT_EQ(bomb.txtCooldown->text(), "");
    EXPECT_EQ(bomb.imgCooldown->fillAmount(), 0.0f);
}

// The resting movement stick is faint, so enemies under it stay visible; held, it is opaque.
TEST_F(ControlsTest, TheRestingMoveStickIsFaintAndOpaqueWhileHeld) {
    // Called for its side effect: it binds the controls to a hero and opens them. The hero itself
    // is not needed.
    LocalHero();
    Joystick& stick = *ui.controls->joystickMove.get();
    ASSERT_NE(stick.look.get(), nullptr);
    EXPECT_LT(stick.look->alpha(), 0.5f);
    const glm::vec2 centre = Ui().ScreenCenterOf("UIControl/JoystickMove");
    Ui().PointerDown(kFinger, centre);
    Ui().PointerDrag(kFinger, centre + glm::vec2(40, 0));
    Frames(1);
    EXPECT_EQ(stick.look->alpha(), 1.0f);
    Ui().PointerUp(kFinger, centre);
    Frames(1);
    EXPECT_LT(stick.look->alpha(), 0.5f);
}

TEST_F(ControlsTest, ControlsTakeNothingBeforeTheBattleStarts) {
    // The hero is set up by hand because LocalHero also calls OnStartGameHandle, and the time
    // before that call is what this test is about.
    PlayerManager& hero = BuildHero(world, HeroType::Tom);
    skill = &hero.gameObject().AddComponent<RecordingSkill>();
    hero.gameObject().AddComponent<StubPrivateSkill>();
    hero.OnInitiate(RealtimeSystem::Of(world).client().AllocateViewId(), -1);
    ui.controls->OnInitiate(hero);
    Frames(1);
    EXPECT_FALSE(Ui().Press(kSkill));
    ui.controls->OnStartGameHandle(false);
    EXPECT_TRUE(Ui().Press(kSkill));
    // One shot from two presses: the one refused before the start was dropped, not stored.
    EXPECT_EQ(skill->skillShots.size(), 1u);
}

// Adds desktop input on top of the touch helpers, so the tests can compare key presses with the
// effect of the buttons.
class ShortcutTest : public ControlsTest {
protected:
    // Each call creates another DesktopInput object, so a test calls this once and keeps the
    // reference. The controls are assigned before any key is sent.
    DesktopInput& Input() {
        DesktopInput& input = world.CreateObject("DesktopInput").AddComponent<DesktopInput>();
        input.controls = ui.controls;
        return input;
    }
    // Turns a world point into the screen point a cursor must have to lie over it. The result fits
    // the camera's place at the time of the call, so it is worked out just before the mouse moves.
    glm::vec2 ScreenOf(glm::vec3 p) {
        glm::vec3 s = Camera::Main(world)->WorldToScreenPoint(p, Ui().screenSize());
        return {s.x, s.y};
    }
};

TEST_F(ShortcutTest, NumberKeysAimTowardTheCursorLikeTheButtons) {
    PlayerManager& hero = LocalHero();
    DesktopInput& input = Input();
    Arm(hero, CommonSkillType::bomb);
    Arm(hero, CommonSkillType::longGun);
    struct Case {
        const char* key;
        glm::vec3 cursorAt;
        CommonSkillType type;
        glm::vec2 expected;
    };
    const Case cases[] = {
        {"1",
         {0, 0, kBombRange / 2},
         CommonSkillType::bomb,
         {0, 0.5f}},                                         // the bomb's length is the fraction of its range
        {"2", {4, 0, 0}, CommonSkillType::longGun, {1, 0}},  // guns aim at full length
    };
    for (const Case& c : cases) {
        skill->weaponShots.clear();
        // The cursor is placed relative to the hero. Five units ahead with the bomb gives (0,
        // 0.5), half of its range of 10, while four units to the side with the gun gives (1, 0),
        // although that is only a third of its range of 12.
        input.MouseMove(ScreenOf(hero.GetPosition() + c.cursorAt));
        input.KeyDown(c.key);
        Frames(2);
        EXPECT_TRUE(input.IsAiming());
        input.KeyUp(c.key);
        Frames(1);
        ASSERT_EQ(skill->weaponShots.size(), 1u) << c.key;
        EXPECT_EQ(skill->weaponShots[0].first, c.type);
        // A wider tolerance than in the touch tests, since the aim goes from world to screen and
        // back.
        EXPECT_NEAR(skill->weaponShots[0].second.x, c.expected.x, 0.02f) << c.key;
        EXPECT_NEAR(skill->weaponShots[0].second.y, c.expected.y, 0.02f) << c.key;
    }
    EXPECT_GT(Button(kBomb).TimeCountDown(), 0.0f);

    // Escape releases over the cancel zone: nothing fires, no cooldown starts.
    skill->weaponShots.clear();
    // The shot in the loop started the long gun's cooldown. It is cleared so that the zero
    // expected below can only mean that the cancelled aim started none.
    Button(kLongGun).SetTimeCountDown(0);
    input.KeyDown("2");
    Frames(1);
    input.KeyDown("Escape");
    // The key still comes up after Escape, and that release must not fire the weapon.
    input.KeyUp("2");
    Frames(1);
    EXPECT_TRUE(skill->weaponShots.empty());
    EXPECT_EQ(Button(kLongGun).TimeCountDown(), 0.0f);
    EXPECT_FALSE(input.IsAiming());

    // A weapon never picked up does not aim from its key either.
    input.KeyDown("3");
    EXPECT_FALSE(input.IsAiming());
    input.KeyUp("3");
}

TEST_F(ShortcutTest, LockedWeaponKeysAndClicksHintToPickUpAWeaponOnceInAWhile) {
    PlayerManager& hero = LocalHero();
    DesktopInput& input = Input();
    std::vector<std::string> hints;
    input.hint = [&](const std::string& text) { hints.push_back(text); };
    // Steps one frame while the key is down and none after it comes up, so a tap costs 0.02 s of
    // the hint's waiting time.
    auto tap = [&](const char* key) {
        input.KeyDown(key);
        Frames(1);
        input.KeyUp(key);
    };
    tap("3");
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0], "Pick up a weapon");
    EXPECT_FALSE(input.IsAiming());
    tap("1");  // hammering the keys says it once
    // A click without a weapon asks for the same hint, and it shares the waiting time with the
    // keys: still one hint in all.
    input.MouseDown(DesktopInput::MouseButton::Left, {640, 500});
    input.MouseUp(DesktopInput::MouseButton::Left, {640, 500});
    EXPECT_EQ(hints.size(), 1u);
    Seconds(DesktopInput::kHintRepeatSeconds + 0.1f);
    input.MouseDown(DesktopInput::MouseButton::Left, {640, 500});  // the mouse fires the first weapon held
    input.MouseUp(DesktopInput::MouseButton::Left, {640, 500});
    EXPECT_EQ(hints.size(), 2u);

    // Held weapons and the hero's own skill aim as before and say nothing.
    Seconds(DesktopInput::kHintRepeatSeconds + 0.1f);
    // The wait above has used up the repeat time, so a hint could be shown again. Silence from
    // here on comes from the weapon being held and not from the limit.
    Arm(hero, CommonSkillType::longGun);
    input.KeyDown("2");
    Frames(1);
    EXPECT_TRUE(input.IsAiming());
    input.KeyUp("2");
    Frames(1);
    tap("4");
    EXPECT_EQ(hints.size(), 2u);
}

TEST_F(ShortcutTest, WalkAndItemKeysDriveTheMovementStickAndItemButtons) {
    PlayerManager& hero = LocalHero();
    DesktopInput& input = Input();
    input.KeyDown("D");
    Seconds(0.5f);
    // Holding the key pushes the on-screen stick fully over, so walking by key takes the same path
    // as walking by touch.
    EXPECT_NEAR(ui.controls->joystickMove->direct2D.x, 1.0f, 0.01f);
    EXPECT_GT(hero.GetPosition().x, 0.5f);
    input.KeyUp("D");
    Frames(2);
    EXPECT_EQ(ui.controls->joystickMove->direct2D, glm::vec2(0.0f));

    UIItemButton& hp = *ui.controls->uiHpItem.get();
    hero.AddItem(ItemType::hp);
    hero.AddItem(ItemType::hp);
    Frames(1);
    // The label reads as the amount held over the most that can be held.
    EXPECT_EQ(hp.txtAmount->text(), "2/3");
    input.KeyDown("Q");
    input.KeyUp("Q");
    Frames(1);
    EXPECT_EQ(hp.txtAmount->text(), "1/3");
    // The label and the hero's own count must agree, which shows that the key used up an item and
    // did not just change the text.
    EXPECT_EQ(hero.ItemCount(ItemType::hp), 1);

    UIItemButton& mischief = *ui.controls->uiMischiefItem.get();
    input.KeyDown("E");  // none left: nothing happens
    input.KeyUp("E");
    EXPECT_EQ(mischief.txtAmount->text(), "0/3");
    EXPECT_FALSE(hero.IsMischief());
}

}  // namespace
}  // namespace kestrel::test
