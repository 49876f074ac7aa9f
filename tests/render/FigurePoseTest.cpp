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
    EXPECT_NEAR(figure->pose.breath, 0.25f, 1e-4f);
    EXPECT_NE(Mesh(*figure), still) << "standing, the figure still breathes";

    animator->SetFloat("speed_move", 1.0f);
    Advance(0.3f);
    FigurePoser::Apply(*figure, animator, 0.3f);
    EXPECT_EQ(figure->pose.walk, 1.0f);
    const float phase = figure->pose.walkPhase;
    const auto stepA = Mesh(*figure);
    Advance(0.2f);  // a quarter of the 0.8 s stride
    FigurePoser::Apply(*figure, animator, 0.3f);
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

TEST(FigurePoseWithoutAnimator, OnlyBreathesAndKeepsItsWeapon) {
    World world;
    FigureRenderer& figure = world.CreateObject("Model").AddComponent<FigureRenderer>();
    figure.stance = WeaponStance::Shotgun;
    FigurePoser::Apply(figure, nullptr, FigurePoser::kBreathSeconds * 1.5f);
    EXPECT_EQ(figure.stance, WeaponStance::Shotgun);
    EXPECT_NEAR(figure.pose.breath, 0.5f, 1e-4f);
    EXPECT_EQ(figure.pose.walk, 0.0f);
    EXPECT_EQ(figure.pose.attack, 0.0f);
}

}  // namespace
}  // namespace kestrel::test
