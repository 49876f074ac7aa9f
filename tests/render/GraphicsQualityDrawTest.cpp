// The graphics presets change what is drawn: the scene's resolution, shadows and effects.
#include "RenderFixture.h"

#include "platform/visual/GraphicsQuality.h"

namespace kestrel::test {
namespace {

// The three colours lie much further apart than the tolerance of 6 per channel in Near, so a pixel
// can match only one of them.
constexpr Color kGround{0.3f, 0.6f, 0.3f, 1};
constexpr Color kShadow{0.05f, 0.05f, 0.1f, 1};
constexpr Color kEffect{1, 0.9f, 0.1f, 1};

class GraphicsQualityDrawTest : public RenderTest {
protected:
    void Scene() {
        Open();
        // Needs the frame that Open creates. Under this light the boxes are drawn in their own
        // colours, which the pixel comparisons rely on.
        frame->scene().light = SceneLight{{0, -1, 0}, 1.0f, 0.0f};
        TopDownCamera();
        // The ground carries no detail mark, so it is drawn at every level and shows wherever a
        // marked box is left out.
        Box("Ground", {0, -0.1f, 0}, {100, 0.2f, 100}, kGround).sortingOrder = -100;
        Box("Shadow", {-4, 0.01f, 0}, {3.3f, 0.02f, 3.3f}, kShadow).detail = Renderer::Detail::Shadow;
        Box("Effect", {4.1f, 1, 0.3f}, {3.1f, 2, 3.7f}, kEffect).detail = Renderer::Detail::Effect;
    }
    // Whether the picture is made of 2x2 blocks of one colour (drawn at half size, stretched).
    static bool Blocky(const RgbaImage& image) {
        // Visits each 2x2 block once and compares its other three pixels with the top left one.
        // Alpha is ignored, and one differing pixel is enough to say no.
        for (int y = 0; y + 1 < image.height(); y += 2)
            for (int x = 0; x + 1 < image.width(); x += 2) {
                const Rgba8 p = image.At(x, y);
                for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}}) {
                    const Rgba8 q = image.At(x + dx, y + dy);
                    if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
                }
            }
        return true;
    }
    // Where the two marked boxes stand in the picture (4 world units either side of the middle).
    Rgba8 ShadowPixel(const RgbaImage& image) const { return image.At(kWidth / 2 - 35, kHeight / 2); }
    // From 20 units up with a 60 degree view, half the height, 100 pixels, spans 20 * tan(30) =
    // 11.5 units of ground. That is about 8.7 pixels a unit, so 4 units come to about 35 pixels.
    Rgba8 EffectPixel(const RgbaImage& image) const { return image.At(kWidth / 2 + 36, kHeight / 2); }
};

TEST_F(GraphicsQualityDrawTest, EachPresetChangesTheDrawnFrame) {
    Scene();
    struct Case {
        int level;
        glm::ivec2 sceneSize;
        bool shadows, effects, blocky;
    };
    // The scene sizes are 0.5, 0.75 and 1 times the 320 x 200 output. Only the half size stretches
    // evenly into 2x2 blocks.
    const Case cases[] = {
        {0, {160, 100}, false, false, true},
        {2, {240, 150}, false, true, false},
        {3, {320, 200}, true, true, false},
        {5, {320, 200}, true, true, false},
    };
    GraphicsQuality& quality = world.AddService<GraphicsQuality>();
    std::vector<RgbaImage> frames;
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // The level changes between draws on the same frame renderer, so a new preset must take
        // effect without reopening anything.
        quality.SetLevel(c.level);
        RgbaImage image = Draw();
        ASSERT_EQ(image.width(), kWidth) << "the output keeps its size";
        EXPECT_EQ(frame->stats().sceneSize, c.sceneSize);
        EXPECT_EQ(Near(ShadowPixel(image), ToRgba8(kShadow)), c.shadows) << Describe(ShadowPixel(image));
        EXPECT_EQ(Near(EffectPixel(image), ToRgba8(kEffect)), c.effects) << Describe(EffectPixel(image));
        if (!c.shadows) {
            EXPECT_TRUE(Near(ShadowPixel(image), ToRgba8(kGround))) << Describe(ShadowPixel(image));
        }
        EXPECT_EQ(Blocky(image), c.blocky);
        // Each switched-off detail leaves out exactly one box: 2 at level 0, 1 at level 2 and none
        // from level 3.
        EXPECT_EQ(frame->stats().scene.renderersLeftOut, int(!c.shadows) + int(!c.effects));
        frames.push_back(std::move(image));
    }
    // Low, medium and high draw three different pictures.
    auto same = [](const RgbaImage& a, const RgbaImage& b) {
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.At(x, y).r != b.At(x, y).r || a.At(x, y).g != b.At(x, y).g ||
                    a.At(x, y).b != b.At(x, y).b)
                    return false;
        return true;
    };
    // Indices follow the table, so these are levels 0, 2 and 3. Level 5 is not compared, as its
    // expectations equal those of level 3.
    EXPECT_FALSE(same(frames[0], frames[1]));
    EXPECT_FALSE(same(frames[1], frames[2]));
}

TEST(GraphicsQuality, LevelsOutsideTheRangeClamp) {
    // Levels run from 0 to 5: -3 is read as 0, with half resolution, and 9 as 5, with full
    // resolution and shadows.
    EXPECT_EQ(GraphicsQuality::PresetOf(-3).resolutionScale, 0.5f);
    EXPECT_EQ(GraphicsQuality::PresetOf(9).resolutionScale, 1.0f);
    EXPECT_TRUE(GraphicsQuality::PresetOf(9).shadows);
    GraphicsQuality quality;
    quality.SetLevel(7);
    EXPECT_EQ(quality.level(), 5);
}

}  // namespace
}  // namespace kestrel::test
