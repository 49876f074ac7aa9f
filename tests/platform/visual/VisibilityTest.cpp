/*
 * Checks which boxes a camera can see and that renderers report bounds fit for that test. A table
 * runs plain boxes against one fixed view volume, including boxes that cross its planes. The other
 * tests move, turn and scale objects and read the bounds again, since a stale or too small box
 * would make a visible object disappear.
 */
#include "platform/core/World.h"
#include "platform/visual/BoxRenderer.h"
#include "platform/visual/Camera.h"
#include "platform/visual/LineRenderer.h"
#include "platform/visual/Visibility.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

constexpr glm::vec2 kScreen{800, 400};

// A camera at the origin looking along +z, 90 degrees high, near 1, far 100.
glm::mat4 ForwardCamera(World& world) {
    // The matrix is returned by value, so the caller needs no access to the camera, which stays in
    // the world.
    GameObject& object = world.CreateObject("Camera");
    Camera& camera = object.AddComponent<Camera>();
    camera.fieldOfView = 90;
    camera.nearClipPlane = 1;
    camera.farClipPlane = 100;
    return camera.viewProjection(kScreen);
}

TEST(VisibilityTest, BoxesAgainstTheViewVolume) {
    World world;
    const glm::mat4 vp = ForwardCamera(world);
    struct Case {
        const char* what;
        Bounds box;
        bool visible;
    };
    // At depth 10 the view reaches 10 up and 20 sideways. The box at x = 19.6 starts at 19.1 and
    // counts as visible, while the one at 22 starts at 21.5, beyond the edge of 21 at its far
    // side, z = 10.5. The wide wall has all its corners outside the view and still crosses it, so
    // looking for a corner inside would not be enough. A default Bounds holds nothing and is not
    // visible.
    const Case cases[] = {
        {"ahead", Bounds::FromCenterSize({0, 0, 10}, glm::vec3(1)), true},
        {"behind", Bounds::FromCenterSize({0, 0, -10}, glm::vec3(1)), false},
        {"around the camera", Bounds::FromCenterSize({0, 0, 0}, glm::vec3(4)), true},
        {"closer than the near plane", Bounds::FromCenterSize({0, 0, 0.5f}, glm::vec3(0.2f)), false},
        {"beyond the far plane", Bounds::FromCenterSize({0, 0, 150}, glm::vec3(1)), false},
        {"across the far plane", Bounds::FromCenterSize({0, 0, 100}, glm::vec3(4)), true},
        {"just inside the right edge", Bounds::FromCenterSize({19.6f, 0, 10}, glm::vec3(1)), true},
        {"past the right edge", Bounds::FromCenterSize({22, 0, 10}, glm::vec3(1)), false},  // edge at x = 2z
        {"above the top edge", Bounds::FromCenterSize({0, 12, 10}, glm::vec3(1)), false},
        {"crossing the top edge", Bounds::FromCenterSize({0, 10, 10}, glm::vec3(1)), true},
        {"wide wall across the view", Bounds{{-500, -1, 20}, {500, 1, 21}}, true},
        {"empty", Bounds{}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Visibility::IsVisible(c.box, vp), c.visible) << c.what;
}

TEST(VisibilityTest, RendererBoundsFollowTheirTransform) {
    World world;
    GameObject& cameraObject = world.CreateObject("Camera");
    Camera& camera = cameraObject.AddComponent<Camera>();
    GameObject& crate = world.CreateObject("Crate");
    BoxRenderer& box = crate.AddComponent<BoxRenderer>();
    box.size = {2, 2, 2};
    crate.transform().SetPosition({0, 0, 10});
    EXPECT_TRUE(Visibility::IsVisibleFrom(box, camera, kScreen));

    crate.transform().SetPosition({0, 0, -10});
    EXPECT_FALSE(Visibility::IsVisibleFrom(box, camera, kScreen));
    // Turning the camera round brings it back into view.
    cameraObject.transform().SetEulerAngles({0, 180, 0});
    EXPECT_TRUE(Visibility::IsVisibleFrom(box, camera, kScreen));

    // Scale and a parent's rotation are part of the bounds.
    Bounds b = box.bounds();
    EXPECT_NEAR(b.size().x, 2, 1e-4f);
    crate.transform().SetLocalScale({3, 1, 1});
    crate.transform().SetEulerAngles({0, 90, 0});
    // Bounds are copied out, so they must be asked for again after the transform changes. The
    // scale makes the box 2 * 3 = 6 long in x, and the quarter turn about y lays that length along
    // z, leaving the old depth of 2 along x.
    b = box.bounds();
    EXPECT_NEAR(b.size().x, 2, 1e-4f);
    EXPECT_NEAR(b.size().z, 6, 1e-4f);
}

TEST(VisibilityTest, RoofAndWorldSpaceLinesCountInBounds) {
    World world;
    GameObject& house = world.CreateObject("House");
    house.transform().SetPosition({5, 0, 0});
    BoxRenderer& box = house.AddComponent<BoxRenderer>();
    box.center = {0, 1, 0};
    box.size = {4, 2, 4};
    box.hasRoof = true;
    box.roofHeight = 1.5f;
    // The walls end at y = 2 and the roof adds 1.5; hiding it takes the top back to 2.
    EXPECT_NEAR(box.bounds().max.y, 3.5f, 1e-5f);
    box.SetRoofVisible(false);
    EXPECT_NEAR(box.bounds().max.y, 2.0f, 1e-5f);

    // World-space points are where they are, whatever the object's transform.
    LineRenderer& line = house.AddComponent<LineRenderer>();
    // Half the width, 0.25, is added around the points, so x starts at 0 - 0.25 and z ends at 10 +
    // 0.25.
    line.width = 0.5f;
    line.positions = {{0, 0, 0}, {0, 0, 10}};
    // The house stands at x = 5 and is now turned, so the numbers below hold only if its transform
    // is left out.
    house.transform().SetEulerAngles({0, 45, 0});
    Bounds b = line.bounds();
    EXPECT_NEAR(b.min.x, -0.25f, 1e-5f);
    EXPECT_NEAR(b.max.z, 10.25f, 1e-5f);
    // The point (0, 0, 0) now lands at the house's own x of 5, and half the width alone takes the
    // bounds past it to 5.25.
    line.useWorldSpace = false;
    EXPECT_GT(line.bounds().max.x, 5.0f) << "local points move with the object";
}

}  // namespace
}  // namespace kestrel::test
