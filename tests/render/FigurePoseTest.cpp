/*
 * Checks how an animator's state becomes a figure's pose, and how that pose changes the mesh. Each
 * test sets triggers or the move speed on the animator, advances it by hand, calls
 * FigurePoser::Apply to copy the state onto the figure, and then reads the pose or builds the
 * mesh. Apply has to follow each advance, because the figure keeps its last pose until then. The
 * time handed to Apply drives the breathing separately from the animator, so holding it fixed
 * leaves the animation as the only cause of a change in the mesh.
 */
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/visual/FigureRenderer.h"
#include "platform/visual/MeshBuilder.h"
#include "platform/visual/ViewContext.h"
#include "render/FigurePoser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace kestrel::test {
namespace {

std::filesystem::path ContentDir() {
    // The environment variable wins; without it the content folder of the source tree fixed at
    // build time is used.
    const char* dir = std::getenv("KESTREL_CONTENT_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path(KESTREL_SOURCE_DIR) / "content";
}

// The points of every face the figure builds, in order: two poses that look alike give the same.
std::vector<glm::vec3> Mesh(const FigureRenderer& figure) {
    MeshBuilder out;
    figure.BuildMesh(out, ViewContext{});
    std::vector<glm::vec3> points;
    for (const MeshFace& face : out.faces())
        for (const glm::vec3& p : face.points) points.push_back(p);
    return points;
}

class FigurePoseTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject& body = world.CreateObject("Body");
        figure = &body.AddComponent<FigureRenderer>();
        animator =
            &body.AddComponent<Animator>(AnimatorController::LoadFile(ContentDir() / "animators/hero.json"));
        world.Step(0.02f);
    }
    void Advance(float seconds) {
        // Moves only the animator, in 0.02 s steps, and rounds up to whole steps, so a time may be
        // overshot by a step. The world does not move on.
        for (float t = 0; t < seconds; t += 0.02f) animator->Advance(0.02f);
    }
    World world;
    FigureRenderer* figure = nullptr;
    Animator* animator = nullptr;
};

TEST_F(FigurePoseTest, StandingBreathesWalkingStridesAndTheFeetMove) {
    FigurePoser::Apply(*figure, animator, 0.0f);
    EXPECT_EQ(figure->pose.walk, 0.0f);
    EXPECT_EQ(figure->stance, WeaponStance::None);
    const auto still = Mesh(*figure);
    FigurePoser::Apply(*figure, animator, FigurePoser::kBreathSeconds / 4);
    // Breath is the fraction of the current cycle, so a quarter of kBreathSeconds gives 0.25.
    EXPECT_NEAR(figure->pose.breath, 0.25f, 1e-4f);
    EXPECT_NE(Mesh(*figure), still) << "standing, the figure still breathes";

    animator->SetFloat("speed_move", 1.0f);
    Advance(0.3f);
    FigurePoser::Apply(*figure, animator, 0.3f);
    EXPECT_EQ(figure->pose.walk, 1.0f);
    const float phase = figure->pose.walkPhase;
    const auto stepA = Mesh(*figure);
    Advance(0.2f);  // a quarter of the 0.8 s stride
    // The same 0.3 as before keeps the breath unchanged, so the difference in the mesh can only
    // come from the stride.
    FigurePoser::Apply(*figure, animator, 0.3f);
    // The phase wraps at 1, so adding 1 before the remainder keeps the difference positive: from
    // 0.9 to 0.15 gives 0.25. The tolerance allows for one extra animator step, 0.02 / 0.8 =
    // 0.025.
    EXPECT_NEAR(std::fmod(figure->pose.walkPhase - phase + 1.0f, 1.0f), 0.25f, 0.03f);
    EXPECT_NE(Mesh(*figure), stepA);

    animator->SetFloat("speed_move", 0.0f);
    Advance(0.5f);
    FigurePoser::Apply(*figure, animator, 0.3f);
    EXPECT_EQ(figure->pose.walk, 0.0f) << "back to standing";
}

TEST_F(FigurePoseTest, AnAttackPutsItsWeaponInHandUntilItEnds) {
    struct Case {
        const char* trigger;
        WeaponStance stance;
        bool skill;
    };
    // The skill is the one attack without a weapon: its stance stays None and the skill flag marks
    // it instead.
    for (const Case& c : {Case{"attack_longGun", WeaponStance::LongGun, false},
                          Case{"attack_bomb", WeaponStance::Bomb, false},
                          Case{"attack_shortgun", WeaponStance::Shotgun, false},
                          Case{"attack_default_skill", WeaponStance::None, true}}) {
        SCOPED_TRACE(c.trigger);
        animator->SetTrigger(c.trigger);
        Advance(0.2f);
        FigurePoser::Apply(*figure, animator, 0);
        EXPECT_EQ(figure->stance, c.stance);
        EXPECT_GT(figure->pose.attack, 0.0f);
        EXPECT_LE(figure->pose.attack, 1.0f);
        EXPECT_EQ(figure->pose.skill, c.skill);
        // With the 0.2 s before it this makes 1.4 s, enough for each attack to end, so the next
        // trigger starts from an empty hand.
        Advance(1.2f);
        FigurePoser::Apply(*figure, animator, 0);
        EXPECT_EQ(figure->stance, WeaponStance::None);
        EXPECT_EQ(figure->pose.attack, 0.0f);
    }
    animator->SetTrigger("victory");
    Advance(0.5f);
    FigurePoser::Apply(*figure, animator, 0);
    EXPECT_TRUE(figure->pose.cheer);
}

// The highest point of the figure's mesh and the number of faces it builds.
std::pair<float, std::size_t> TopAndFaces(const FigureRenderer& figure) {
    const auto points = Mesh(figure);
    // Starts below any real point, so the first one always replaces it. A figure that builds
    // nothing keeps this value and counts 0 faces.
    float top = -1e9f;
    for (const glm::vec3& p : points) top = std::max(top, p.y);
    // Counts three points to a face.
    return {top, points.size() / 3};
}

TEST_F(FigurePoseTest, ABlowMakesItFlinchAndRecoverAndAKnockOutMakesItFallAndSinkAway) {
    figure->SetColor({0.2f, 0.3f, 0.7f, 1});
    // Head and body share one colour, so the flash can be measured against a single green value:
    // some face must rise above 0.3 + 0.05.
    figure->headColor = figure->color();
    FigurePoser::Apply(*figure, animator, 0);
    const auto standing = Mesh(*figure);
    const Color bodyBefore = figure->color();

    animator->SetTrigger("hit");
    Advance(0.1f);
    FigurePoser::Apply(*figure, animator, 0);
    EXPECT_GT(figure->pose.hit, 0.0f);
    EXPECT_LT(figure->pose.hit, 1.0f);
    EXPECT_NE(Mesh(*figure), standing) << "a flinch moves the figure";
    {
        MeshBuilder out;
        figure->BuildMesh(out, ViewContext{});
        ASSERT_FALSE(out.faces().empty());
        // The body flashes light while it flinches.
        float brightest = 0;
        for (const MeshFace& face : out.faces()) brightest = std::max(brightest, face.style.color.g);
        EXPECT_GT(brightest, bodyBefore.g + 0.05f);
    }
    // A second blow mid-flinch starts it again rather than being lost.
    const float first = figure->pose.hit;
    animator->SetTrigger("hit");
    Advance(0.04f);
    FigurePoser::Apply(*figure, animator, 0);
    // The hit value grows as the flinch runs, so a restarted flinch, 0.04 s old, must read lower
    // than the first did at 0.1 s.
    EXPECT_LT(figure->pose.hit, first);
    Advance(0.5f);
    FigurePoser::Apply(*figure, animator, 0);
    EXPECT_EQ(figure->pose.hit, 0.0f) << "recovered";
    // An exact match is possible because every Apply in this test passes time 0, which holds the
    // breath still.
    EXPECT_EQ(Mesh(*figure), standing);

    const auto [upright, faces] = TopAndFaces(*figure);
    animator->SetTrigger("die");
    animator->SetFloat("speed_move", 1.0f);  // nothing else moves a falling figure
    Advance(0.6f);
    FigurePoser::Apply(*figure, animator, 0);
    EXPECT_GT(figure->pose.fall, 0.4f);
    EXPECT_EQ(figure->pose.walk, 0.0f);
    const auto [lying, lyingFaces] = TopAndFaces(*figure);
    EXPECT_LT(lying, upright * 0.6f) << "fallen over";
    // At this point the figure has only tipped over; an equal face count shows that it is still
    // drawn whole.
    EXPECT_EQ(lyingFaces, faces);
    // The lying figure stays inside its bounds, so it is not culled while it is seen.
    const Bounds bounds = figure->localBounds();
    for (const glm::vec3& p : Mesh(*figure)) {
        EXPECT_GE(p.z, bounds.min.z - 1e-3f);
        EXPECT_LE(p.y, bounds.max.y + 1e-3f);
    }
    Advance(1.0f);
    FigurePoser::Apply(*figure, animator, 0);
    // The fall stays at 1 once it is over, and at that value the figure builds no faces at all.
    EXPECT_EQ(figure->pose.fall, 1.0f);
    EXPECT_EQ(TopAndFaces(*figure).second, 0u) << "sunk away at the end of the fall";
}

TEST(FigurePoseWithoutAnimator, OnlyBreathesAndKeepsItsWeapon) {
    World world;
    FigureRenderer& figure = world.CreateObject("Model").AddComponent<FigureRenderer>();
    figure.stance = WeaponStance::Shotgun;
    // One and a half cycles wrap round to 0.5. With a null animator, Apply leaves the stance the
    // caller set, where an idle animator would reset it to None.
    FigurePoser::Apply(figure, nullptr, FigurePoser::kBreathSeconds * 1.5f);
    EXPECT_EQ(figure.stance, WeaponStance::Shotgun);
    EXPECT_NEAR(figure.pose.breath, 0.5f, 1e-4f);
    EXPECT_EQ(figure.pose.walk, 0.0f);
    EXPECT_EQ(figure.pose.attack, 0.0f);
}

}  // namespace
}  // namespace kestrel::test
