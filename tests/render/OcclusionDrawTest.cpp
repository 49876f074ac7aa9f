// The battle camera over a hero behind a tall wall, drawn offscreen: the wall fades while it hides
// the hero, so the hero's own colour shows through where it stands on the picture.
#include "RenderFixture.h"

#include "arena/HouseObjects.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/visual/FigureRenderer.h"
#include "platform/visual/QuadRenderer.h"
#include "presentation/CameraFollow.h"

namespace kestrel::test {
namespace {

constexpr Color kHero{1.0f, 0.85f, 0.1f, 1};  // bright yellow
constexpr Color kWall{0.15f, 0.2f, 0.6f, 1};  // dark blue

class OcclusionDrawTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) return;
        GameObject& ground = world.CreateObject("Ground");
        ground.transform().SetEulerAngles({90, 0, 0});
        auto& card = ground.AddComponent<QuadRenderer>();
        card.billboard = false;
        card.size = {60, 60};
        card.sortingOrder = -10;
        card.SetColor({0.3f, 0.5f, 0.3f, 1});

        GameObject& hero = world.CreateObject("Hero");
        figure = &hero.AddComponent<FigureRenderer>();
        figure->SetColor(kHero);
        figure->headColor = kHero;
        figure->radius = 0.6f;

        // A wall 3 m in front of the hero (towards the camera), tall enough to cover it whole.
        wall = &Box("Wall", {0, 4, -3}, {16, 8, 1}, kWall);
        house = &wall->gameObject().AddComponent<HouseObjects>();

        GameObject& rig = world.CreateObject("CameraRig");
        follow = &rig.AddComponent<CameraFollow>();
        GameObject& eye = world.CreateObject("Camera");
        eye.tag = std::string(Camera::kMainCameraTag);
        eye.transform().SetParent(&rig.transform(), false);
        Camera& camera = eye.AddComponent<Camera>();
        camera.backgroundColor = {0, 0, 0, 1};
        follow->SetTarget(hero.transform());
    }

    // Lets the camera settle on the hero and any fade run its course, then draws.
    RgbaImage Settle() {
        world.Step(0.02f);
        follow->canFollow = true;
        for (int i = 0; i < 150; ++i) world.Step(0.02f);
        return Draw();
    }
    // The picture's pixel where the hero's middle is seen.
    Rgba8 AtHero(const RgbaImage& image) {
        const glm::vec3 v = Camera::Main(world)->WorldToViewportPoint(
            figure->transform().position() + glm::vec3(0, 1.0f, 0), glm::vec2(kWidth, kHeight));
        EXPECT_GT(v.z, 0.0f);
        const int x = int(v.x * kWidth), y = int((1 - v.y) * kHeight);
        return image.At(std::clamp(x, 0, kWidth - 1), std::clamp(y, 0, kHeight - 1));
    }
    static int Distance(Rgba8 a, Color c) {
        const Rgba8 b = ToRgba8(c);
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }

    FigureRenderer* figure = nullptr;
    BoxRenderer* wall = nullptr;
    HouseObjects* house = nullptr;
    CameraFollow* follow = nullptr;
};

TEST_F(OcclusionDrawTest, TheHeroBehindAWallShowsThroughItsFade) {
    const RgbaImage image = Settle();
    ASSERT_FALSE(house->IsVisible()) << "the wall stands between the camera and the hero";
    const Rgba8 seen = AtHero(image);
    EXPECT_LT(Distance(seen, kHero), Distance(seen, kWall))
        << Describe(seen) << " is nearer the wall's colour";
    EXPECT_GT(seen.r, 150) << Describe(seen);
}

TEST_F(OcclusionDrawTest, WithoutTheFadeTheWallHidesTheHero) {
    // The same scene with fading switched off: what a player would see without it.
    follow->setHouseVisible = [](GameObject&, bool) { return false; };
    const RgbaImage image = Settle();
    const Rgba8 seen = AtHero(image);
    EXPECT_GT(Distance(seen, kHero), Distance(seen, kWall)) << Describe(seen);
    EXPECT_LT(seen.r, 100) << Describe(seen);
}

TEST_F(OcclusionDrawTest, OnceTheHeroStepsClearTheWallComesBack) {
    Settle();
    ASSERT_FALSE(house->IsVisible());
    figure->transform().SetPosition({0, 0, -12});  // in front of the wall now
    const RgbaImage image = Settle();
    EXPECT_TRUE(house->IsVisible());
    EXPECT_TRUE(Near(AtHero(image), ToRgba8(kHero), 60)) << Describe(AtHero(image));
    EXPECT_NEAR(wall->color().a, 1.0f, 1e-3f) << "opaque again";
}

}  // namespace
}  // namespace kestrel::test
