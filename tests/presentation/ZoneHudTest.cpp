// The zone on the HUD: the guide's figures, and the timer, warning and edge arrow the local
// player sees as the hero stands inside, near the edge and outside.
#include "PresentationFixture.h"

#include "arena/MapScaler.h"
#include "battle/GameManager.h"
#include "foundation/KestrelConfig.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/visual/Camera.h"
#include "presentation/UIGameMgr.h"
#include "presentation/UIGameNotify.h"
#include "presentation/UIGetReady.h"
#include "presentation/UIZoneHud.h"
#include "presentation/ZoneGuide.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <string>

namespace kestrel::test {
namespace {

// Every figure follows from the hero's distance to the centre. With range 20 and 0.5 a second, a
// hero 5 units out gets (20 - 5) / 0.5 = 30 s until the edge passes, and one 18 units out gets 4
// s.
TEST(ZoneGuide, ReadsInsideNearTheEdgeAndOutside) {
    ZoneGuide::Zone zone;
    zone.active = true;
    zone.centre = {10, 0};
    zone.range = 20;
    zone.shrinkPerSecond = 0.5f;
    zone.minRange = 2;
    struct Case {
        const char* what;
        glm::vec2 hero;
        bool outside;
        float toSafety;               // distance left to the edge
        // Empty when the edge never gets that far in: a hero 1 unit from the centre is inside the
        // final radius of 2, so no time exists for it.
        std::optional<float> toEdge;  // seconds until the edge passes the hero
        // A unit vector from the hero to the centre, or zero when the hero stands on the centre
        // and there is no direction to normalise.
        glm::vec2 direction;
    };
    // Outside, the distance to safety is the distance to the centre less the range: from x = -25
    // to x = 10 is 35, so 15 remain. At exactly 20 units the hero already counts as outside, with
    // 0 left to go.
    const Case cases[] = {
        {"well inside", {10, 5}, false, 0, 30.0f, {0, -1}},
        {"near the edge", {10, 18}, false, 0, 4.0f, {0, -1}},
        {"at the centre: never reached (the zone stops at 2)", {10, 0}, false, 0, std::nullopt, {0, 0}},
        {"inside the last circle: never reached", {11, 0}, false, 0, std::nullopt, {-1, 0}},
        {"outside to the west", {-25, 0}, true, 15, std::nullopt, {1, 0}},
        {"just on the edge counts as outside", {30, 0}, true, 0, std::nullopt, {-1, 0}},
    };
    for (const Case& c : cases) {
        ZoneGuide::Reading r = ZoneGuide::Read(zone, c.hero);
        EXPECT_EQ(r.outside, c.outside) << c.what;
        EXPECT_NEAR(r.distanceToSafety, c.toSafety, 1e-4f) << c.what;
        // Presence is compared on its own first, so a missing value fails here and the dereference
        // below runs only when both sides hold one.
        EXPECT_EQ(r.secondsToEdge.has_value(), c.toEdge.has_value()) << c.what;
        if (r.secondsToEdge && c.toEdge) {
            EXPECT_NEAR(*r.secondsToEdge, *c.toEdge, 1e-4f) << c.what;
        }
        EXPECT_NEAR(r.toSafety.x, c.direction.x, 1e-4f) << c.what;
        EXPECT_NEAR(r.toSafety.y, c.direction.y, 1e-4f) << c.what;
        // Holds for every case, since the closing time depends on the zone alone and not on where
        // the hero stands.
        EXPECT_NEAR(r.secondsToClosed, 36.0f, 1e-4f) << c.what;  // (20 - 2) / 0.5
    }
    zone.active = false;
    EXPECT_EQ(ZoneGuide::Read(zone, {10, 5}).secondsToClosed, 0.0f);
    EXPECT_FALSE(ZoneGuide::Read(zone, {10, 5}).secondsToEdge.has_value()) << "a still zone reaches nobody";
}

TEST(ZoneGuide, ClockEdgePointAndArrow) {
    // The clock rounds up to whole seconds, so 8.2 reads 0:09 and 59.5 carries over into 1:00.
    // Negative time is held at 0:00.
    for (auto [seconds, text] :
         {std::pair{0.0f, "0:00"}, std::pair{8.2f, "0:09"}, std::pair{59.0f, "0:59"},
          std::pair{59.5f, "1:00"}, std::pair{285.0f, "4:45"}, std::pair{-3.0f, "0:00"}})
        EXPECT_EQ(ZoneGuide::Clock(seconds), text) << seconds;

    const glm::vec2 screen{1920, 1080};
    struct Case {
        glm::vec2 direction, point;
    };
    // With a margin of 50 the limits are 1920 / 2 - 50 = 910 across and 1080 / 2 - 50 = 490 up,
    // measured from the middle of the screen. The direction is stretched until it meets the nearer
    // limit: {4, 1} meets 910 first, giving 910 / 4 = 227.5 up, while {-1, 1} stops at 490. A zero
    // direction stays in the middle.
    for (const Case& c : {Case{{1, 0}, {910, 0}}, Case{{0, -1}, {0, -490}}, Case{{-1, 1}, {-490, 490}},
                          Case{{4, 1}, {910, 227.5f}}, Case{{0, 0}, {0, 0}}}) {
        glm::vec2 p = ZoneGuide::EdgePoint(screen, c.direction, 50);
        EXPECT_NEAR(p.x, c.point.x, 1e-3f) << c.direction.x << "," << c.direction.y;
        EXPECT_NEAR(p.y, c.point.y, 1e-3f) << c.direction.x << "," << c.direction.y;
    }
    for (glm::vec2 d : {glm::vec2(0, 1), glm::vec2(1, 0), glm::vec2(-1, -1), glm::vec2(0.3f, -2)}) {
        // The arrow's up (0, 1) turned by the angle, anticlockwise for positive degrees.
        const float a = glm::radians(ZoneGuide::ArrowDegrees(d));
        const glm::vec2 up{-std::sin(a), std::cos(a)};
        // Comparing directions rather than degrees keeps the check independent of how the angle
        // wraps, since 180 and -180 point the same way. The inputs need not be unit length, so
        // they are normalised here.
        EXPECT_NEAR(glm::dot(up, glm::normalize(d)), 1.0f, 1e-4f) << d.x << "," << d.y;
    }
}

// Adds a zone to the battle screen and collects the HUD's notices in a list instead of showing
// them. The base set-up has to run first, because both the zone and the HUD are taken from the
// world and UI it prepares.
class ZoneHudTest : public BattleScreen {
protected:
    void SetUp() override {
        BattleScreen::SetUp();
        zone = &MapScaler::Build(world.scenes().activeScene(), 1.0f);
        hud = ui.zoneHud.get();
        hud->notify = [this](const std::string& text) { notices.push_back(text); };
    }
    // The hero at (x, z), a frame later the HUD has caught up.
    void Stand(PlayerManager& hero, float x, float z) {
        hero.SetPosition(x, z);
        Frames(2);
    }

    MapScaler* zone = nullptr;
    UIZoneHud* hud = nullptr;
    std::vector<std::string> notices;
};

TEST_F(ZoneHudTest, TimerWarningAndArrowFollowTheHeroAndTheZone) {
    PlayerManager& hero = LocalHero();
    hud->hero = Ref<PlayerManager>(&hero);
    Frames(2);
    EXPECT_EQ(hud->txtTimer->text(), "") << "nothing before the zone is announced";
    EXPECT_FALSE(hud->arrow->gameObject().activeSelf());
    EXPECT_TRUE(notices.empty());

    zone->SetZoneVisible(true);
    zone->Initiate({0, 0, 0});  // radius 20 shrinking by 20 / 300 a second, down to 1
    Frames(2);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], UIZoneHud::kStartNotice);
    // The radius has 19 to lose at 20 / 300 a second, which takes 285 s; the 0.04 is the two
    // frames just run. Rounding up makes the clock read 4:45.
    EXPECT_EQ(hud->txtTimer->text(), "Zone closes in " + ZoneGuide::Clock(285.0f - 0.04f));

    Stand(hero, 2, 0);
    EXPECT_FALSE(hud->reading().outside);
    EXPECT_EQ(hud->txtWarning->text(), "");
    EXPECT_FALSE(hud->arrow->gameObject().activeSelf());

    Stand(hero, 19.5f, 0);  // half a unit inside: the edge comes in about 7.5 s
    // Only the start of the text is compared, because the seconds that follow depend on how far
    // the zone has shrunk by now.
    EXPECT_EQ(hud->txtWarning->text().rfind("The zone reaches you in ", 0), 0u) << hud->txtWarning->text();
    EXPECT_FALSE(hud->arrow->gameObject().activeSelf());

    // Outside to the east: the arrow sits at the screen's edge on the hero's west side and points
    // from the hero towards the zone's centre as it is drawn on screen.
    Stand(hero, 40, 0);
    EXPECT_TRUE(hud->reading().outside);
    EXPECT_EQ(hud->txtWarning->text(), "Outside the zone! Get back inside");
    ASSERT_TRUE(hud->arrow->gameObject().activeSelf());
    Camera* camera = Camera::Main(world);
    ASSERT_NE(camera, nullptr);
    const glm::vec2 screen = Ui().screenSize();
    const glm::vec3 heroAt = camera->WorldToViewportPoint(hero.GetPosition(), screen);
    const glm::vec3 centreAt = camera->WorldToViewportPoint({0, 0, 0}, screen);
    // Viewport coordinates are fractions of the screen, so each axis is multiplied by its size
    // before normalising. Without that, a wide screen would skew the direction.
    const glm::vec2 wanted =
        glm::normalize(glm::vec2((centreAt.x - heroAt.x) * screen.x, (centreAt.y - heroAt.y) * screen.y));
    // Two points along the pointer's own up axis, taken to the screen, give the direction it is
    // really drawn in, with every rotation above it included.
    const glm::vec2 tip = hud->arrowPointer->LocalPointToScreen({0, 40});
    const glm::vec2 base = hud->arrowPointer->LocalPointToScreen({0, 0});
    EXPECT_GT(glm::dot(glm::normalize(tip - base), wanted), 0.99f);
    const glm::vec2 arrowAt = hud->arrow->screenCenter();
    EXPECT_LT(arrowAt.x, screen.x * 0.2f) << "at the left edge";
    EXPECT_GT(arrowAt.x, 0.0f);
    // The zone has been shrinking since it started, so its range is a little under 20 and the
    // distance a little over 20; rounding up makes that 21 m.
    EXPECT_EQ(hud->txtArrowDistance->text(),
              std::to_string(static_cast<int>(std::ceil(40 - zone->GetMapRange()))) + " m");

    Stand(hero, 5, 0);
    EXPECT_FALSE(hud->arrow->gameObject().activeSelf()) << "back inside";
    EXPECT_EQ(hud->txtWarning->text(), "");
    EXPECT_EQ(notices.size(), 1u) << "the start is said once";
}

TEST_F(ZoneHudTest, BeforeTheZoneFirstMovesTheTimerCountsDownAndTheLastSecondsWarn) {
    PlayerManager& hero = LocalHero();
    hud->hero = Ref<PlayerManager>(&hero);
    const float delay = KestrelConfig::Of(world)->SECOND_TIME_DELAY_SCALE_MAP;
    // Guards the test's own premise: the first look at the HUD must fall before the warning window
    // opens, or the empty warning expected below would not hold.
    ASSERT_GT(delay, UIZoneHud::kCountdownWarnSeconds + 1);
    // This client is the room's master: its conductor announces the zone `delay` after its start.
    GameManager& conductor = world.CreateObject("GameManager").AddComponent<GameManager>();
    Frames(2);
    ASSERT_TRUE(conductor.SecondsToZone().has_value());
    // The tolerance is wider than one 0.02 s frame, so it does not matter whether the countdown
    // has taken one step or two by now.
    EXPECT_NEAR(*conductor.SecondsToZone(), delay - 0.02f, 0.03f);
    EXPECT_EQ(hud->txtTimer->text(),
              "Zone starts closing in " + ZoneGuide::Clock(*conductor.SecondsToZone()));
    EXPECT_EQ(hud->txtWarning->text(), "") << "no warning while it is far off";
    // The waiting panel, shown while the room fills, says it too.
    Text& waiting = *ui.gameMgr->uiGetReady->txtZone.get();
    EXPECT_EQ(waiting.text(), hud->txtTimer->text());

    Seconds(delay - UIZoneHud::kCountdownWarnSeconds + 0.5f);  // 4.5 s left
    // Both texts round the remaining 4.5 s up, so the warning and the timer agree on 5.
    EXPECT_EQ(hud->txtWarning->text(), "The zone starts closing in 5 s");
    EXPECT_EQ(hud->txtTimer->text(), "Zone starts closing in 0:05");
    EXPECT_TRUE(notices.empty());

    // Longer than the 4.5 s left, so the zone is announced and about half a second into its
    // shrinking when the checks run.
    Seconds(UIZoneHud::kCountdownWarnSeconds);  // announced and moving
    EXPECT_FALSE(conductor.SecondsToZone().has_value());
    EXPECT_TRUE(zone->isActive);
    EXPECT_EQ(hud->txtTimer->text().rfind("Zone closes in ", 0), 0u) << hud->txtTimer->text();
    EXPECT_EQ(waiting.text(), "");
    EXPECT_EQ(hud->txtWarning->text(), "");
    ASSERT_EQ(notices.size(), 1u);
}

TEST_F(ZoneHudTest, NoCountdownWhenNoZoneIsComing) {
    PlayerManager& hero = LocalHero();
    hud->hero = Ref<PlayerManager>(&hero);
    // Switched off before the conductor exists, so it never runs a frame with the zone enabled.
    // The countdown is then empty rather than zero, and both texts stay blank.
    KestrelConfig::Of(world)->ENABLE_MAP_SCALE = false;
    GameManager& conductor = world.CreateObject("GameManager").AddComponent<GameManager>();
    Frames(2);
    EXPECT_FALSE(conductor.SecondsToZone().has_value());
    EXPECT_EQ(hud->txtTimer->text(), "");
    EXPECT_EQ(hud->txtWarning->text(), "");
}

}  // namespace
}  // namespace kestrel::test
