/*
 * Checks the mapping between world and screen for perspective and orthographic cameras, then how a
 * world picks and orders its cameras. Points are projected to pixels and compared with values
 * worked out by hand, and screen points are cast back as rays to the ground to show that both
 * directions agree. The later tests cover the viewport rectangle, the choice of the main camera
 * and the layer mask. Each test builds its own World, so no camera leaks into another test's
 * lists.
 */
#include "platform/core/World.h"
#include "platform/visual/Camera.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace kestrel::test {
namespace {

// Width over height is 2, so the visible half width is twice the half height, and the centre is at
// (400, 200).
constexpr glm::vec2 kScreen{800, 400};

// Angles are in degrees, as x, y, z, and a positive x tilts the view down. The camera belongs to
// an object of the given world, so the reference must not be used after that world is gone.
Camera& MakeCamera(World& world, glm::vec3 position, glm::vec3 euler, std::string name = "Camera") {
    GameObject& object = world.CreateObject(std::move(name));
    object.transform().SetPosition(position);
    object.transform().SetEulerAngles(euler);
    return object.AddComponent<Camera>();
}

// A camera at the origin looking along +z: where points land on an 800 x 400 screen.
TEST(CameraTest, PerspectiveProjectsPointsOntoTheScreen) {
    World world;
    Camera& camera = MakeCamera(world, {0, 0, 0}, {0, 0, 0});
    camera.fieldOfView = 90;  // tan(45) = 1: at distance d the half height is d

    // Screen x and y are pixels with y growing upwards, and screen z is the depth along the view
    // direction, in world units.
    struct Case {
        glm::vec3 world;
        glm::vec3 screen;
    };
    // At depth 10 the half height is 10 and the half width 20. So x = -10 lands at 400 - 400 * 10
    // / 20 = 200, and y = -5 at 200 - 200 * 5 / 10 = 100.
    const Case cases[] = {
        {{0, 0, 10}, {400, 200, 10}},    // straight ahead: the centre
        {{0, 10, 10}, {400, 400, 10}},   // top edge
        {{0, -5, 10}, {400, 100, 10}},   // halfway down
        {{20, 0, 10}, {800, 200, 10}},   // right edge (aspect 2)
        {{-10, 0, 10}, {200, 200, 10}},  // world -x is screen left
        {{0, 5, 5}, {400, 400, 5}},      // nearer points spread further
    };
    for (const Case& c : cases) {
        glm::vec3 s = camera.WorldToScreenPoint(c.world, kScreen);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3f) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(s.y, c.screen.y, 1e-3f) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(s.z, c.screen.z, 1e-4f);
    }
    // A point behind the camera still gets a result, and the sign of z is what tells it apart.
    EXPECT_LT(camera.WorldToScreenPoint({0, 0, -3}, kScreen).z, 0) << "behind the camera";
}

TEST(CameraTest, PitchedCameraLooksDownOnItsTarget) {
    World world;
    // 45 degrees down from (0, 10, -10): the ground origin sits in the middle of the picture.
    Camera& camera = MakeCamera(world, {0, 10, -10}, {45, 0, 0});
    glm::vec3 s = camera.WorldToScreenPoint({0, 0, 0}, kScreen);
    EXPECT_NEAR(s.x, 400, 1e-2f);
    EXPECT_NEAR(s.y, 200, 1e-2f);
    // The origin lies on the view axis, so its depth equals its distance from the camera: sqrt(10
    // * 10 + 10 * 10), about 14.14.
    EXPECT_NEAR(s.z, std::sqrt(200.0f), 1e-3f);
    // Farther up the ground (+z) shows higher on the screen, +x to the right.
    EXPECT_GT(camera.WorldToScreenPoint({0, 0, 5}, kScreen).y, 200);
    EXPECT_GT(camera.WorldToScreenPoint({3, 0, 0}, kScreen).x, 400);
}

TEST(CameraTest, ScreenRaysHitTheGroundWhereThePointIsDrawn) {
    World world;
    Camera& perspective = MakeCamera(world, {3, 12, -9}, {50, 20, 0});
    Camera& orthographic = MakeCamera(world, {0, 30, 0}, {90, 0, 0}, "Map");
    orthographic.orthographic = true;
    orthographic.orthographicSize = 20;
    for (Camera* camera : {&perspective, &orthographic}) {
        for (glm::vec3 ground : {glm::vec3(0, 0, 0), glm::vec3(4, 0, 7), glm::vec3(-6, 0, 2)}) {
            glm::vec3 screen = camera->WorldToScreenPoint(ground, kScreen);
            // Only x and y go back in and the depth is dropped, so the ray needs the plane y = 0
            // to find the one point that was projected.
            Ray ray = camera->ScreenPointToRay({screen.x, screen.y}, kScreen);
            auto hit = ray.IntersectHorizontalPlane(0);
            ASSERT_TRUE(hit.has_value());
            EXPECT_NEAR(glm::distance(*hit, ground), 0, 1e-2f) << camera->gameObject().name;
        }
    }
    // Looking straight down, the ray runs along -y; a ray pointing up never meets the ground.
    Ray down = orthographic.ScreenPointToRay({400, 200}, kScreen);
    EXPECT_NEAR(down.direction.y, -1, 1e-4f);
    // The ray starts at y = 1 and climbs, so the plane y = 0 lies behind its start, and a hit
    // behind the start does not count.
    EXPECT_FALSE((Ray{{0, 1, 0}, {0, 1, 0}}).IntersectHorizontalPlane(0).has_value());
}

TEST(CameraTest, OrthographicSizeIsHalfTheVisibleHeight) {
    World world;
    Camera& camera = MakeCamera(world, {0, 0, 0}, {0, 0, 0});
    camera.orthographic = true;
    camera.orthographicSize = 10;
    // Distance changes nothing; 10 units up is the top edge.
    for (float z : {2.0f, 50.0f}) {
        // The visible half width is 10 * 2 = 20, so x = 10 is halfway to the right edge, pixel
        // 600, at either depth.
        glm::vec3 s = camera.WorldToScreenPoint({10, 10, z}, kScreen);
        EXPECT_NEAR(s.x, 400 + 400 * 10 / 20.0f, 1e-3f);  // half width 20 at aspect 2
        EXPECT_NEAR(s.y, 400, 1e-3f);
    }
}

TEST(CameraTest, ViewportPlacesThePictureOnTheScreen) {
    World world;
    Camera& camera = MakeCamera(world, {0, 0, 0}, {0, 0, 0});
    // The rect holds fractions of the screen as x, y, width and height: 0.5 * 800 = 400, 0.25 *
    // 400 = 100, then a size of 400 x 200. The picture's centre is therefore at (400 + 200, 100 +
    // 100), which the projection below must hit.
    camera.rect = {0.5f, 0.25f, 0.5f, 0.5f};
    EXPECT_EQ(camera.pixelRect(kScreen), (ViewRect{400, 100, 400, 200}));
    EXPECT_FLOAT_EQ(camera.aspect(kScreen), 2.0f);
    glm::vec3 s = camera.WorldToScreenPoint({0, 0, 10}, kScreen);
    EXPECT_NEAR(s.x, 600, 1e-3f);
    EXPECT_NEAR(s.y, 200, 1e-3f);
    camera.rect = {0, 0, 0, 0};
    EXPECT_FLOAT_EQ(camera.aspect(kScreen), 1.0f) << "a degenerate viewport must not divide by zero";
}

TEST(CameraTest, MainCameraIsTheTaggedOneAmongDrawableCameras) {
    World world;
    // A world without cameras gives null, so callers have to check the result.
    EXPECT_EQ(Camera::Main(world), nullptr);
    Camera& minimap = MakeCamera(world, {}, {}, "Minimap");
    minimap.depth = -1;
    Camera& overlay = MakeCamera(world, {}, {}, "Overlay");
    overlay.depth = 2;
    EXPECT_EQ(Camera::Main(world), &minimap) << "without a tag: the lowest depth";
    Camera& main = MakeCamera(world, {}, {}, "Main");
    // The tag wins over depth: minimap still has the lowest depth but is no longer the main
    // camera.
    main.gameObject().tag = std::string(Camera::kMainCameraTag);
    EXPECT_EQ(Camera::Main(world), &main);

    std::vector<Camera*> all = Camera::AllCameras(world);
    ASSERT_EQ(all.size(), 3u);
    // The list runs from low to high depth, not in order of creation: main was made last but sits
    // between -1 and 2 with its default depth.
    EXPECT_EQ(all[0], &minimap);
    EXPECT_EQ(all[1], &main);
    EXPECT_EQ(all[2], &overlay);

    // A disabled component and an inactive object both take a camera out of the list. The tag does
    // not help a disabled camera, so the choice falls back to the lowest depth among the rest.
    main.SetEnabled(false);
    overlay.gameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(world), &minimap);
    EXPECT_EQ(Camera::AllCameras(world).size(), 1u);
}

TEST(CameraTest, CullingMaskSelectsLayers) {
    World world;
    Camera& camera = MakeCamera(world, {}, {});
    EXPECT_TRUE(camera.DrawsLayer(0));
    EXPECT_TRUE(camera.DrawsLayer(31));
    // Bit n stands for layer n, so this mask lets through layers 3 and 9 alone.
    camera.cullingMask = (1 << 3) | (1 << 9);
    EXPECT_TRUE(camera.DrawsLayer(9));
    EXPECT_FALSE(camera.DrawsLayer(0));
    // Layer -1 has no bit in the mask and must count as not drawn; in C++ a shift by a negative
    // count is undefined.
    EXPECT_FALSE(camera.DrawsLayer(-1));
}

}  // namespace
}  // namespace kestrel::test
