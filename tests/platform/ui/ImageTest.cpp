/*
 * Checks the image's geometry and fill value without a canvas: fitting a sprite's shape into a
 * rect, and keeping the fill amount within 0 to 1 while a tween drives it.
 */
#include "UIScene.h"

#include "platform/tween/TweenSystem.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

TEST(Image, PreserveAspectFitsTheSpriteCentredInItsRect) {
    struct Case {
        bool preserve;
        float spriteAspect;
        UIRect expected;
    };
    // An aspect of 4 in this 200 by 100 rect gives a height of 200 / 4 = 50, and centring puts it
    // at y = 20 + (100 - 50) / 2 = 45.
    const UIRect rect{10, 20, 200, 100};
    const Case cases[] = {
        {false, 1, rect},
        {true, 1, {60, 20, 100, 100}},    // square: full height, centred across
        {true, 4, {10, 45, 200, 50}},     // wide: full width, centred up and down
        {true, 2, rect},                  // same shape
        {true, 0, rect},                  // unknown shape: the whole rect
    };
    UIScene scene;
    Image& image = scene.world.CreateObject("img").AddComponent<Image>();
    for (const Case& c : cases) {
        image.preserveAspect = c.preserve;
        EXPECT_EQ(image.DrawRect(rect, c.spriteAspect), c.expected) << c.preserve << " " << c.spriteAspect;
    }
}

TEST(Image, FillAmountStaysInRangeAndTweensAsAValue) {
    UIScene scene;
    Image& cooldown = scene.world.CreateObject("imgCooldown").AddComponent<Image>();
    cooldown.type = Image::Type::Filled;
    cooldown.fillMethod = Image::FillMethod::Radial360;
    cooldown.SetFillAmount(1.5f);
    EXPECT_EQ(cooldown.fillAmount(), 1.0f);
    cooldown.SetFillAmount(-1);
    EXPECT_EQ(cooldown.fillAmount(), 0.0f);
    // The fill starts from the 0 left by the clamped -1 and is read and written through the two
    // callbacks.
    TweenSystem::Of(scene.world).To<float>([&] { return cooldown.fillAmount(); },
                                           [&](float v) { cooldown.SetFillAmount(v); }, 0.5f, 0.2f);
    TweenSystem::Of(scene.world).Fade(cooldown, 0.25f, 0.2f);  // through the colour's alpha
    // Four steps of 0.05 add up to the 0.2 duration. The exact comparisons below need both tweens
    // to land on their end values.
    for (int i = 0; i < 4; ++i) scene.world.Step(0.05f);
    EXPECT_EQ(cooldown.fillAmount(), 0.5f);
    EXPECT_EQ(cooldown.color().a, 0.25f);
}

}  // namespace
}  // namespace kestrel::test
