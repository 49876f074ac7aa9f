#include "PresentationFixture.h"

#include "platform/core/Layers.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/RectTransform.h"
#include "platform/visual/Camera.h"
#include "presentation/CameraFollow.h"
#include "presentation/MapCanvasController.h"
#include "presentation/MapMarker.h"
#include "presentation/MinimapCam.h"

#include <glm/geometric.hpp>

#include <string>
#include <vector>

namespace kestrel::test {
namespace {

class CameraTest : public BattleScreen {
protected:
    CameraFollow& Follow() { return *ui.camera.get(); }
    float Fov() { return Follow().GetCamera()->fieldOfView; }
    glm::vec3 Goal(PlayerManager& hero) { return hero.GetPosition() + Follow().offset; }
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

TEST_F(CameraTest, OnlyTheFirstHouseInLineIsHiddenUntilTheViewClears) {
    PlayerManager& hero = LocalHero();
    std::vector<std::string> calls;
    Follow().setHouseVisible = [&](GameObject& hit, bool visible) {
        calls.push_back(hit.name + (visible ? " shown" : " hidden"));
        return true;
    };
    auto house = [&](const char* name, float z) {
        GameObject& object = world.CreateObject(name);
        object.layer = Layers::NameToLayer("House");
        object.transform().SetPosition({0, 1, z});
        object.AddComponent<BoxCollider>(glm::vec3(4, 2, 1));
    };
    house("Near", -12);
    house("Far", -6);
    Follow().SetTarget(hero.transform());
    Follow().OnGameStartHandle(true);
    Seconds(1.2f);
    EXPECT_EQ(calls, std::vector<std::string>{"Near hidden"});
    hero.SetPosition(30, 0);  // both houses out of the line of sight
    Seconds(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"Near hidden", "Near shown"}));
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

}  // namespace
}  // namespace kestrel::test
