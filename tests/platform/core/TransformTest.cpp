/*
 * Checks the arithmetic and the hierarchy rules of Transform: world and local poses, Euler angles,
 * aiming, lookup by path and reparenting. Tests create their objects in the fixture's world and
 * compare vectors axis by axis within a small tolerance, as rotations leave rounding errors. The
 * expected numbers fix the axes: forward is +z at rest, yaw 90 turns it to +x and pitch 90 turns
 * it down.
 */
#include "platform/base/Log.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace kestrel::test {
namespace {

// A failure is reported at a line in this helper and not at the caller's, so the text in what is
// needed to tell which check it was.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class Transforms : public ::testing::Test {
protected:
    World world;
    // The world owns the object; the reference holds only as long as that object lives.
    Transform& Make(const char* name) { return world.CreateObject(name).transform(); }
};

TEST_F(Transforms, ChildFollowsParentPositionRotationAndScale) {
    Transform& parent = Make("parent");
    Transform& child = Make("child");
    parent.SetPosition({10, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    // False keeps the child's own rotation and scale as local values. Keeping the world pose
    // instead would give it the opposite turn and half the scale, and its forward would stay at
    // +z.
    child.SetParent(&parent, false);
    child.SetLocalPosition({1, 0, 0});
    // Yaw 90 turns +x to -z; the scale doubles the offset.
    ExpectNear(child.position(), {10, 0, -2}, "child world position");
    ExpectNear(child.forward(), {1, 0, 0}, "child forward");
    ExpectNear(child.lossyScale(), {2, 2, 2}, "lossy scale");

    child.SetPosition({10, 5, 0});
    // The child is (0, 5, 0) away from the parent in world space. Yaw leaves y alone and the
    // parent's scale of 2 halves it to 2.5.
    ExpectNear(child.localPosition(), {0, 2.5f, 0}, "local from world");
    ExpectNear(child.position(), {10, 5, 0}, "round trip");
    ExpectNear(parent.InverseTransformPoint(child.position()), child.localPosition(), "inverse point");
}

TEST_F(Transforms, SetParentKeepsWorldPoseOrLocalPoseOnRequest) {
    Transform& parent = Make("parent");
    parent.SetPosition({5, 0, 5});
    parent.SetEulerAngles({0, 180, 0});
    Transform& a = Make("a");
    a.SetPosition({1, 2, 3});
    a.SetParent(&parent);
    ExpectNear(a.position(), {1, 2, 3}, "world position stays");
    // The parent is turned by 180, so the child's local rotation has to take up the opposite turn
    // for its forward to stay +z.
    ExpectNear(a.forward(), {0, 0, 1}, "world rotation stays");

    Transform& b = Make("b");
    b.SetLocalPosition({1, 0, 0});
    b.SetParent(&parent, false);
    ExpectNear(b.localPosition(), {1, 0, 0}, "local position kept");
    // Yaw 180 turns the offset (1, 0, 0) into (-1, 0, 0), so x is 5 - 1 = 4 and z stays 5.
    ExpectNear(b.position(), {4, 0, 5}, "moved with the parent");

    b.SetParent(nullptr);
    ExpectNear(b.position(), {4, 0, 5}, "back to the root, world pose kept");
    // Only a is left, so detaching b also took it off the parent's list of children.
    EXPECT_EQ(parent.childCount(), 1);
}

TEST_F(Transforms, EulerAnglesRoundTrip) {
    // Numbers are compared, not rotations, so the angles are given as eulerAngles returns them,
    // from 0 up to 360: 350 and not -10. Pitch stays away from 90 and 270, where yaw and roll turn
    // about the same axis and many triples describe one rotation.
    const std::vector<glm::vec3> cases = {{0, 0, 0},  {0, 90, 0},    {0, 270, 0},  {30, 45, 0},
                                          {0, 0, 90}, {10, 200, 30}, {350, 10, 5}, {45, 315, 300}};
    for (glm::vec3 e : cases) {
        Transform& t = Make("t");
        t.SetEulerAngles(e);
        ExpectNear(t.eulerAngles(), e, "euler round trip");
    }
    Transform& yaw = Make("yaw");
    yaw.SetEulerAngles({0, 90, 0});
    ExpectNear(yaw.forward(), {1, 0, 0}, "yaw 90 faces +x");
    ExpectNear(yaw.right(), {0, 0, -1}, "and its right is -z");
    Transform& pitch = Make("pitch");
    pitch.SetEulerAngles({90, 0, 0});
    ExpectNear(pitch.forward(), {0, -1, 0}, "pitch 90 looks down");
}

TEST_F(Transforms, LookAtFacesTheTarget) {
    Transform& t = Make("t");
    t.SetPosition({1, 0, 1});
    t.LookAt({1, 0, 6});
    ExpectNear(t.forward(), {0, 0, 1}, "look along +z");
    // The target is (-5, 0, 0) away from the position, so distance must not show in the unit
    // vector forward.
    t.LookAt({-4, 0, 1});
    ExpectNear(t.forward(), {-1, 0, 0}, "look along -x");
    ExpectNear(t.up(), {0, 1, 0}, "up stays up");
    t.LookAt({1, 10, 1});  // straight up: no NaN
    // The direction (0, 10, 0) is parallel to the up axis. The cross product of the two is zero
    // there and cannot be normalised into a sideways axis.
    ExpectNear(t.forward(), {0, 1, 0}, "look up");
    glm::vec3 before = t.forward();
    t.LookAt(t.position());  // nowhere to look: unchanged
    ExpectNear(t.forward(), before, "unchanged");
}

TEST_F(Transforms, FindAndCycles) {
    Transform& root = Make("root");
    Transform& arm = Make("arm");
    Transform& hand = Make("hand");
    arm.SetParent(&root);
    hand.SetParent(&arm);
    EXPECT_EQ(root.Find("arm"), &arm);
    EXPECT_EQ(root.Find("arm/hand"), &hand);
    EXPECT_EQ(root.Find("hand"), nullptr) << "direct children only without a path";
    EXPECT_EQ(root.Find("arm/leg"), nullptr);
    EXPECT_EQ(&hand.root(), &root);
    EXPECT_EQ(root.GetChild(0), &arm);
    // An index past the last child gives null.
    EXPECT_EQ(root.GetChild(1), nullptr);

    LogCapture capture;
    // Root is already above hand, so accepting this would close a loop, and a walk up the parents
    // would never reach an end.
    EXPECT_FALSE(root.SetParent(&hand));
    EXPECT_FALSE(root.SetParent(&root));
    EXPECT_EQ(capture.Count(LogLevel::Error, "Cannot parent"), 2u);
    EXPECT_EQ(root.parent(), nullptr);
}

TEST_F(Transforms, ParentingMovesTheChildIntoTheParentsScene) {
    world.scenes().RegisterScene("Other", [](Scene& s) { s.CreateObject("anchor"); });
    world.scenes().LoadScene("Other", LoadSceneMode::Additive);
    world.Step(0.02f);
    GameObject* anchor = world.Find("anchor");
    ASSERT_NE(anchor, nullptr);
    Transform& t = Make("mover");
    Transform& c = Make("moverChild");
    // Attached before the move, so the child has to be carried along; left behind, it would belong
    // to another scene than its parent.
    c.SetParent(&t);
    t.SetParent(&anchor->transform());
    EXPECT_EQ(&t.gameObject().scene(), &anchor->scene());
    EXPECT_EQ(&c.gameObject().scene(), &anchor->scene());
}

}  // namespace
}  // namespace kestrel::test
