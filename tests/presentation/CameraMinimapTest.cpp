#include "PresentationFixture.h"

#include "arena/HouseObjects.h"
#include "arena/MapScaler.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/RectTransform.h"
#include "platform/visual/BoxRenderer.h"
#include "platform/visual/Camera.h"
#include "presentation/CameraFollow.h"
#include "presentation/CameraFollowOcclusion.h"
#include "presentation/MapCanvasController.h"
#include "presentation/MapMarker.h"
#include "presentation/MinimapCam.h"
#include "presentation/PlayerGUI.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace kestrel::test {
namespace {

class CameraTest : public BattleScreen {
protected:
    CameraFollow& Follow() { return *ui.camera.get(); }
    float Fov() { return Follow().GetCamera()->fieldOfView; }
    glm::vec3 Goal(PlayerManager& hero) { return hero.GetPosition() + Follow().offset + Follow().Lead(); }
};

TEST_F(CameraTest, StartFlightTakesOneSecondPerFortyUnits) {
    struct Case {
        float distance;
        float seconds;
    };
    PlayerManager& hero = LocalHero();
    int followed = 0;
    Follow().OnFollowedTarget.Add([&] { ++followed; });
    Follow().SetTarget(hero.transform());
    for (const Case& c : {Case{80, 2}, Case{0, 0}}) {
        followed = 0;
        Follow().canFollow = false;
        Follow().GetCamera()->fieldOfView = 50;
        Follow().transform().SetPosition(Goal(hero) + glm::vec3(c.distance, 0, 0));
        Follow().OnGameStartHandle(false);
        if (c.seconds > 0) {
            Seconds(c.seconds - 0.1f);
            EXPECT_EQ(followed, 0);
            EXPECT_TRUE(Follow().IsFlying());
            EXPECT_FALSE(Follow().canFollow);
            Seconds(0.12f);
        } else {
            Frames(1);
        }
        EXPECT_EQ(followed, 1) << c.distance;
        EXPECT_TRUE(Follow().canFollow);
        EXPECT_NEAR(glm::distance(Follow().transform().position(), Goal(hero)), 0.0f, 1e-3f);
        EXPECT_NEAR(Fov(), Follow().FIELD_OF_VIEW, 1e-3f);
    }
}

TEST_F(CameraTest, WaitingNarrowsTheViewDownToTheFollowAngleOnly) {
    Frames(2);
    EXPECT_NEAR(Follow().transform().localEulerAngles().x, CameraFollow::CAMEMA_ANGLE, 1e-3f);
    EXPECT_GT(Fov(), 60.0f);
    Seconds(60);
    EXPECT_EQ(Fov(), Follow().FIELD_OF_VIEW);
}

TEST_F(CameraTest, LateJoinerJumpsThenNarrowsWithoutTheIntro) {
    PlayerManager& hero = LocalHero();
    int followed = 0;
    Follow().OnFollowedTarget.Add([&] { ++followed; });
    Follow().OnGameStartHandle(true);
    Frames(2);
    Follow().SetTarget(hero.transform());  // the target arrives after the start
    Frames(1);
    EXPECT_NEAR(glm::distance(Follow().transform().position(), Goal(hero)), 0.0f, 1e-3f);
    EXPECT_FALSE(Follow().canFollow);
    Seconds(CameraFollow::TIME_FIELD + 0.05f);
    EXPECT_TRUE(Follow().canFollow);
    EXPECT_NEAR(Fov(), Follow().FIELD_OF_VIEW, 1e-3f);
    EXPECT_EQ(followed, 0);
    hero.SetPosition(5, 0);
    Seconds(2);
    EXPECT_NEAR(glm::distance(Follow().transform().position(), Goal(hero)), 0.0f, 0.05f);
}

TEST_F(CameraTest, TheViewKeepsTheHeroAboveTheControlsAndLeadsAlongItsAim) {
    PlayerManager& hero = LocalHero();
    Follow().SetTarget(hero.transform());
    Follow().OnGameStartHandle(true);
    Seconds(CameraFollow::TIME_FIELD + 0.1f);
    ASSERT_TRUE(Follow().canFollow);
    Camera& camera = *Camera::Main(world);
    const glm::vec2 screen = Ui().screenSize();
    auto seen = [&] {
        const glm::vec3 v = camera.WorldToViewportPoint(hero.GetPosition(), screen);
        return glm::vec2(v.x, v.y);  // 0..1, y up
    };
    struct Case {
        const char* what;
        float heading;  // degrees about y; 0 faces north (+z), away from the camera
        float x;        // where the hero is seen across the screen, 0.5 the middle
    };
    // Facing one way, the view runs ahead of the hero that way: the hero is seen off to the other
    // side, and only a little towards the buttons on the right.
    for (const Case& c :
         {Case{"facing north", 0, 0.5f}, Case{"facing east", 90, 0.48f}, Case{"facing west", 270, 0.5f}}) {
        hero.TransBody().SetEulerAngles({0, c.heading, 0});
        Seconds(4);
        const glm::vec2 at = seen();
        if (c.heading == 0) {
            EXPECT_NEAR(at.x, 0.5f, 0.01f) << c.what;
        } else if (c.x < 0.5f) {
            EXPECT_LT(at.x, c.x) << c.what;
        } else {
            EXPECT_GT(at.x, 0.503f) << c.what;
            EXPECT_LT(at.x, 0.515f) << c.what << ": the hero keeps clear of the buttons";
        }
        EXPECT_GT(at.y, 0.5f) << c.what << ": clear of the controls along the bottom";
    }
    // Facing the camera (south), the lead and the lift pull against each other but the hero stays
    // in the screen's upper middle part, never down among the sticks.
    hero.TransBody().SetEulerAngles({0, 180, 0});
    Seconds(4);
    EXPECT_GT(seen().y, 0.4f);
    EXPECT_LT(seen().y, 0.75f);
    // Without a hero facing anywhere (it is knocked out) only the lift is left.
    hero.IsDead = true;
    Seconds(4);
    EXPECT_NEAR(seen().x, 0.5f, 0.01f);
    EXPECT_NEAR(seen().y, 0.5f + Follow().screenLift, 0.02f);
}

TEST(CameraOcclusion, PicksTheBoxesThatHideTheHeroAndNothingElse) {
    // The battle camera's place relative to the hero: 18 up and 18 back (south).
    const glm::vec3 hero(0, 0, 0);
    const glm::vec3 eye = hero + glm::vec3(0, 18, -18);
    struct Case {
        const char* what;
        Bounds box;
        bool hides;
    };
    const Case cases[] = {
        {"a wall just south of the hero", Bounds::FromCenterSize({0, 3, -3}, {20, 6, 2}), true},
        {"a waist-high wall just south of the hero", Bounds::FromCenterSize({0, 1, -1.5f}, {6, 2, 1}), true},
        {"a tall building far south", Bounds::FromCenterSize({0, 4, -12}, {14, 8, 14}), true},
        {"a low building far south, under the line", Bounds::FromCenterSize({0, 1, -12}, {14, 2, 4}), false},
        {"a wall behind the hero", Bounds::FromCenterSize({0, 3, 3}, {20, 6, 2}), false},
        {"a building beside the hero", Bounds::FromCenterSize({8, 4, 0}, {6, 8, 6}), false},
        {"a house around the hero (inside it)", Bounds::FromCenterSize({0, 2.5f, 0}, {16, 5, 14}), true},
        {"a building covering only the margin beside the hero",
         Bounds::FromCenterSize({0.5f + 2, 3, -3}, {4, 6, 2}), true},
        {"a building past the margin", Bounds::FromCenterSize({0.7f + 2.2f, 3, -3}, {4, 6, 2}), false},
        {"an empty box", Bounds{}, false},
    };
    for (const Case& c : cases) {
        const Bounds boxes[] = {c.box};
        EXPECT_EQ(CameraFollowOcclusion::Select(eye, hero, boxes).size(), c.hides ? 1u : 0u) << c.what;
    }
    // Several at once, in the order given.
    const Bounds row[] = {cases[4].box, cases[0].box, cases[5].box, cases[2].box};
    EXPECT_EQ(CameraFollowOcclusion::Select(eye, hero, row), (std::vector<std::size_t>{1, 3}));
}

TEST(CameraOcclusion, SegmentBoxTestEdges) {
    const Bounds box = Bounds::FromCenterSize({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(CameraFollowOcclusion::SegmentHitsBox({-5, 0, 0}, {5, 0, 0}, box));
    EXPECT_TRUE(CameraFollowOcclusion::SegmentHitsBox({0, 0, 0}, {0, 0, 0}, box));     // inside, no length
    EXPECT_FALSE(CameraFollowOcclusion::SegmentHitsBox({-5, 0, 0}, {-2, 0, 0}, box));  // stops short
    EXPECT_FALSE(CameraFollowOcclusion::SegmentHitsBox({-5, 1.5f, 0}, {5, 1.5f, 0}, box));  // parallel above
    EXPECT_FALSE(CameraFollowOcclusion::SegmentHitsBox({-5, 5, 0}, {5, 4, 0}, box));
    EXPECT_TRUE(CameraFollowOcclusion::SegmentHitsBox({-5, 5, 0}, {5, -5, 0}, box));  // diagonal through
}

TEST_F(CameraTest, EveryHouseHidingTheHeroFadesUntilTheViewClears) {
    PlayerManager& hero = LocalHero();
    std::vector<std::string> calls;
    Follow().setHouseVisible = [&](GameObject& house, bool visible) {
        calls.push_back(house.name + (visible ? " shown" : " hidden"));
        return true;
    };
    auto house = [&](const char* name, float z, float height) {
        GameObject& object = world.CreateObject(name);
        object.transform().SetPosition({0, 0, z});
        auto& box = object.AddComponent<BoxRenderer>();
        box.size = {8, height, 2};
        box.center = {0, height / 2, 0};
        object.AddComponent<HouseObjects>().meshRenderer = Ref<Renderer>(&box);
    };
    house("Near", -10, 12);
    house("Far", -4, 6);
    house("Behind", 4, 8);
    Follow().SetTarget(hero.transform());
    Follow().OnGameStartHandle(true);
    Seconds(1.2f);
    EXPECT_EQ(calls, (std::vector<std::string>{"Near hidden", "Far hidden"}));
    EXPECT_EQ(Follow().FadedHouses().size(), 2u);
    EXPECT_EQ(Follow().hitHouse.get()->name, "Near");
    calls.clear();
    hero.SetPosition(0, -6);  // past the far one: only the near one stands between
    Seconds(2);
    EXPECT_EQ(calls, std::vector<std::string>{"Far shown"});
    calls.clear();
    hero.SetPosition(30, 0);  // nothing in the way
    Seconds(2);
    EXPECT_EQ(calls, std::vector<std::string>{"Near shown"});
    EXPECT_TRUE(Follow().FadedHouses().empty());
    EXPECT_FALSE(Follow().hitHouse);
}

TEST_F(CameraTest, MinimapKeepsThePlayerCentredAndMarksTheOthers) {
    PlayerManager& hero = LocalHero();
    MapCanvasController& map = *ui.map.get();
    map.mainPlayer = hero.TransBody().gameObject();
    hero.SetPosition(3, 2);
    hero.FollowAngle(90);
    ui.minimapCamera->SetTarget(hero.transform());
    Frames(1);
    EXPECT_NEAR(map.rectMap->anchoredPosition().x, -30, 1e-3f);
    EXPECT_NEAR(map.rectMap->anchoredPosition().y, -20, 1e-3f);
    EXPECT_NEAR(map.mapArrow->transform().localEulerAngles().z, 270, 1e-2f);
    EXPECT_EQ(ui.minimapCamera->transform().position(), glm::vec3(3, 30, 2));

    // Another character: a marker at ten times its position, sized while it is seen.
    PlayerManager& other = BuildHero(world, HeroType::Guzo, {-4, 0, 5});
    other.OnInitiate(2001, -1);
    GameObject& markerObject = world.CreateObject("Marker");
    markerObject.transform().SetParent(&other.transform(), false);
    MapMarker& marker = markerObject.AddComponent<MapMarker>();
    marker.OnInitiate(other);
    Frames(1);
    ASSERT_TRUE(marker.rectMakerImage);
    RectTransform& image = *marker.rectMakerImage.get();
    EXPECT_EQ(image.parentRect(), map.MaskerGroups());
    EXPECT_EQ(image.sizeDelta(), glm::vec2(30, 30));
    EXPECT_NEAR(image.anchoredPosition().x, -40, 1e-3f);
    EXPECT_NEAR(image.anchoredPosition().y, 50, 1e-3f);
    marker.SetActive(false);
    EXPECT_EQ(image.sizeDelta(), glm::vec2(0, 0));

    // The local player's own marker shows nothing.
    MapMarker& own = world.CreateObject("OwnMarker").AddComponent<MapMarker>();
    own.OnInitiate(hero);
    EXPECT_FALSE(own.rectMakerImage);

    // In hero training the map stays still.
    map.gameMode = GameMode::HERO_TRAINNING;
    hero.SetPosition(10, 10);
    Frames(1);
    EXPECT_NEAR(map.rectMap->anchoredPosition().x, -30, 1e-3f);

    Ref<GameObject> markerImage = image.gameObject().ref();
    Destroy(marker);
    Frames(1);
    EXPECT_FALSE(markerImage);
}

// With the map's size the minimap shows all of it: the camera fixed over the centre seeing the
// whole map, the hero's arrow and every other hero's marker at their places, the zone's ring
// once it fits in the panel.
TEST_F(CameraTest, TheWholeMapMinimapPlacesTheHeroTheOthersAndTheZone) {
    const glm::vec2 mapSize{140, 100};
    MapCanvasController& map = *ui.map.get();
    map.mapSize = mapSize;
    ui.minimapCamera->ShowWholeMap(mapSize);
    PlayerManager& hero = LocalHero();
    map.mainPlayer = hero.TransBody().gameObject();
    ui.minimapCamera->SetTarget(hero.transform());
    hero.SetPosition(35, -20);
    Frames(1);

    const float side = map.mapRect->size().x;
    const float ppu = side / 140;
    EXPECT_NEAR(map.PixelsPerUnit(), ppu, 1e-5f);
    EXPECT_EQ(ui.minimapCamera->transform().position(), glm::vec3(0, 30, 0)) << "fixed over the map";
    Camera& miniCam = *ui.minimapCamera->gameObject().GetComponent<Camera>();
    EXPECT_NEAR(miniCam.orthographicSize * 2 * ppu, side, 1e-3f) << "the camera sees what the panel spans";
    // The map's corners lie inside the panel, on its edge for the longer side.
    for (glm::vec2 corner : {glm::vec2(-70, -50), glm::vec2(70, 50)}) {
        glm::vec2 p = map.MapPoint(corner.x, corner.y);
        EXPECT_LE(std::abs(p.x), side / 2 + 1e-3f);
        EXPECT_LE(std::abs(p.y), side / 2 + 1e-3f);
    }
    EXPECT_NEAR(map.rectMap->anchoredPosition().x, 0, 1e-4f) << "the content stays put";
    EXPECT_NEAR(map.mapArrow->anchoredPosition().x, 35 * ppu, 1e-3f);
    EXPECT_NEAR(map.mapArrow->anchoredPosition().y, -20 * ppu, 1e-3f);

    // The view cone sits under the arrow, reaches its length on the map, and its wedge's middle
    // points where the arrow does, whichever way the hero faces.
    ASSERT_TRUE(map.viewCone);
    for (float heading : {0.0f, 90.0f, 225.0f}) {
        SCOPED_TRACE(heading);
        hero.TransBody().SetEulerAngles({0, heading, 0});
        Frames(1);
        RectTransform& cone = *map.viewCone.get();
        EXPECT_TRUE(cone.gameObject().activeInHierarchy());
        EXPECT_EQ(cone.anchoredPosition(), map.mapArrow->anchoredPosition());
        EXPECT_NEAR(cone.sizeDelta().x, 2 * MapCanvasController::kViewConeMetres * ppu, 1e-3f);
        const float half = glm::radians(MapCanvasController::kViewConeDegrees / 2);
        const glm::vec2 middle = cone.LocalPointToScreen(glm::vec2(std::sin(half), std::cos(half)) * 10.0f) -
                                 cone.LocalPointToScreen({0, 0});
        const glm::vec2 arrowUp =
            map.mapArrow->LocalPointToScreen({0, 10}) - map.mapArrow->LocalPointToScreen({0, 0});
        EXPECT_GT(glm::dot(glm::normalize(middle), glm::normalize(arrowUp)), 0.999f);
        // On the map, the heading's direction: +z is up, +x is right.
        const glm::vec2 facing{std::sin(glm::radians(heading)), std::cos(glm::radians(heading))};
        const glm::vec2 onScreen = glm::normalize(arrowUp);  // the panel's y runs up
        EXPECT_GT(glm::dot(onScreen, facing), 0.999f) << onScreen.x << "," << onScreen.y;
    }

    // A hero dressed for the battle window carries its marker, which lands at its place.
    PlayerManager& other = BuildHero(world, HeroType::Guzo, {-40, 0, 30});
    PlayerGUI::Attach(other.gameObject(), other);
    other.OnInitiate(2001, -1);
    Frames(1);
    ASSERT_TRUE(other.mapMarker);
    MapMarker* marker = other.mapMarker->GetComponent<MapMarker>();
    ASSERT_NE(marker, nullptr);
    ASSERT_TRUE(marker->rectMakerImage);
    EXPECT_NEAR(marker->rectMakerImage->anchoredPosition().x, -40 * ppu, 1e-3f);
    EXPECT_NEAR(marker->rectMakerImage->anchoredPosition().y, 30 * ppu, 1e-3f);
    EXPECT_GT(marker->rectMakerImage->sizeDelta().x, 0.0f);

    // The zone: larger than the panel at first (no ring), then a ring of its size at its centre.
    MapScaler& zone = MapScaler::Build(world.scenes().activeScene(), 4.0f);
    zone.SetZoneVisible(true);
    zone.Initiate({10, 0, 0});
    Frames(1);
    EXPECT_FALSE(map.zoneRing->gameObject().activeSelf());
    zone.SetRadius(5);  // 20 units across
    zone.isActive = false;
    Frames(1);
    ASSERT_TRUE(map.zoneRing->gameObject().activeSelf());
    EXPECT_NEAR(map.zoneRing->sizeDelta().x, 2 * 20 * ppu, 1e-3f);
    EXPECT_NEAR(map.zoneRing->anchoredPosition().x, 10 * ppu, 1e-3f);
}

}  // namespace
}  // namespace kestrel::test
