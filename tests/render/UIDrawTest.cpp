/*
 * Builds small UI trees under one canvas and checks the drawn pixels and the draw counters. SetUp
 * opens the frame, makes its background black and gives the UI the picture's own size, so one UI
 * pixel is one picture pixel until a test changes that. The helpers place elements from the
 * bottom-left corner while picture rows count from the top, so UI height y is found at row kHeight
 * - y. Several tests change an element and draw again, using the earlier picture as the
 * comparison.
 */
#include "RenderFixture.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

namespace kestrel::test {
namespace {

// The UI over an empty (black) frame: images and text by pixel position.
class UIDrawTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A skip in the base SetUp only leaves that function, so it is asked for again here before
        // frame is used.
        if (IsSkipped()) return;
        Open();
        frame->backgroundColor = Color::Black();
        ui = &UISystem::Of(world);
        ui->SetScreenSize({kWidth, kHeight});
        canvas = &RectTransform::Of(world.CreateObject("Canvas").AddComponent<Canvas>().gameObject());
    }

    // A child pinned by its bottom-left corner at `at` (UI pixels from the bottom-left).
    RectTransform& Element(glm::vec2 at, glm::vec2 size) {
        RectTransform& rt = canvas->CreateChild("Element");
        // With both anchors on the parent's bottom-left corner the size delta is the whole size,
        // and with the pivot there too the anchored position is the element's own corner.
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0, 0});
        rt.SetAnchoredPosition(at);
        rt.SetSizeDelta(size);
        return rt;
    }
    Image& Picture(glm::vec2 at, glm::vec2 size, Color color) {
        Image& image = Element(at, size).gameObject().AddComponent<Image>();
        image.SetColor(color);
        return image;
    }
    // Pixels brighter than the black background inside a rect of the picture (y down).
    static int Lit(const RgbaImage& image, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Rgba8 p = image.At(x, y);
                // The sum is taken before the comparison, and the result adds 0 or 1. Full red
                // counts with 255, while a dim edge of 40 per channel sums to 120 and does not.
                n += p.r + p.g + p.b > 150;
            }
        return n;
    }

    UISystem* ui = nullptr;
    RectTransform* canvas = nullptr;
};

TEST_F(UIDrawTest, ImagesSitWhereTheirRectsAre) {
    Picture({0, 0}, {50, 40}, Color::Green());
    Picture({kWidth - 20, kHeight - 20}, {20, 20}, Color::Red());
    RgbaImage image = Draw();
    // UI y runs up, picture rows run down.
    EXPECT_TRUE(Near(image.At(10, kHeight - 10), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(image.At(49, kHeight - 39), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(image.At(51, kHeight - 10), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(image.At(10, 10), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(image.At(kWidth - 5, 5), {255, 0, 0, 255}));
    EXPECT_EQ(frame->stats().uiGraphics, 2);
}

TEST_F(UIDrawTest, UiPixelsAreScaledToTheOutput) {
    // Two UI pixels now fall on one output pixel, so the 100-pixel square ends at 50: 45 is inside
    // and 55 outside.
    ui->SetScreenSize({kWidth * 2, kHeight * 2});
    Picture({0, 0}, {100, 100}, Color::Green());  // half of it on the output
    RgbaImage image = Draw();
    EXPECT_TRUE(Near(image.At(45, kHeight - 45), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(image.At(55, kHeight - 45), {0, 0, 0, 255}));
}

TEST_F(UIDrawTest, FilledImagesShowTheirPart) {
    struct Case {
        const char* what;
        Image::FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        // Filled or not: top-left, top-right, bottom-left, bottom-right quarter.
        bool tl, tr, bl, br;
    };
    // The pie turns about the image's centre. A clockwise quarter from the top sweeps the
    // top-right quarter; three quarters clockwise from the bottom pass bottom-left, top-left and
    // top-right and leave bottom-right empty. For bars, origin 0 is left or bottom, and 1 is the
    // right side.
    const Case cases[] = {
        {"pie quarter from the top, clockwise", Image::FillMethod::Radial360, Image::Top, true, 0.25f, false,
         true, false, false},
        {"pie quarter from the top, anticlockwise", Image::FillMethod::Radial360, Image::Top, false, 0.25f,
         true, false, false, false},
        {"pie three quarters from the bottom", Image::FillMethod::Radial360, Image::Bottom, true, 0.75f, true,
         true, true, false},
        {"bar half from the left", Image::FillMethod::Horizontal, 0, true, 0.5f, true, false, true, false},
        {"bar half from the right", Image::FillMethod::Horizontal, 1, true, 0.5f, false, true, false, true},
        {"bar half from the bottom", Image::FillMethod::Vertical, 0, true, 0.5f, false, false, true, true},
        {"empty", Image::FillMethod::Radial360, Image::Top, true, 0.0f, false, false, false, false},
    };
    Image& image = Picture({100, 50}, {100, 100}, Color::White());
    image.type = Image::Type::Filled;
    // One image serves every case, so each pass sets all four fill values; anything left over from
    // the case before would change the result.
    for (const Case& c : cases) {
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.fillClockwise = c.clockwise;
        image.SetFillAmount(c.amount);
        RgbaImage picture = Draw();
        // The image covers x 100..200 and rows 50..150; sample each quarter's middle.
        auto filled = [&](int x, int y) { return picture.At(x, y).r > 200; };
        EXPECT_EQ(filled(125, 75), c.tl) << c.what;
        EXPECT_EQ(filled(175, 75), c.tr) << c.what;
        EXPECT_EQ(filled(125, 125), c.bl) << c.what;
        EXPECT_EQ(filled(175, 125), c.br) << c.what;
    }
}

TEST_F(UIDrawTest, VisibilityGroupsFadeWhatIsBelowThem) {
    Image& image = Picture({0, 0}, {60, 60}, Color::White());
    // The group sits on the canvas, not on the image, so the fade has to reach the image from its
    // parent.
    CanvasGroup& group = canvas->gameObject().AddComponent<CanvasGroup>();
    group.SetAlpha(0.5f);
    EXPECT_NEAR(Draw().At(30, kHeight - 30).r, 128, 3);
    // Two halves multiply: 0.5 x 0.5 x 255 is about 64, whereas taking only one of them would
    // leave 128.
    image.SetColor({1, 1, 1, 0.5f});
    EXPECT_NEAR(Draw().At(30, kHeight - 30).r, 64, 3) << "the colour's alpha times the group's";
}

TEST_F(UIDrawTest, ImagesInARowGoAsOneBatchAndKeepTheirOrderAroundText) {
    // Ten plain images in a row: one batch. Red under white text under a green square over the
    // text's middle: the batches are broken where the text comes, so green stays on top.
    for (int k = 0; k < 10; ++k) Picture({float(10 * k), 0}, {8, 8}, Color{0, 0, 1, 1});
    Picture({0, 100}, {kWidth, 60}, Color::Red());
    RectTransform& box = Element({0, 100}, {kWidth, 60});
    Text& text = box.gameObject().AddComponent<Text>();
    text.fontSize = 48;
    text.SetText("MMMMMMMM");
    text.alignment = Text::Alignment::MiddleCenter;
    Picture({kWidth / 2 - 20, 110}, {40, 40}, Color::Green());
    RgbaImage image = Draw();
    // No image here names a sprite, so the ten blue ones and the red one share a batch. Joining
    // the green one to them would save a call but paint it before the text.
    EXPECT_EQ(frame->stats().uiDrawCalls, 3) << "blue and red images, the text, the green image";
    EXPECT_TRUE(Near(image.At(4, kHeight - 4), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(image.At(94, kHeight - 4), {0, 0, 255, 255}));
    int white = 0, overGreen = 0;
    for (int y = kHeight - 160; y < kHeight - 100; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgba8 p = image.At(x, y);
            const bool isWhite = p.r > 200 && p.g > 200 && p.b > 200;
            white += isWhite;
            if (x >= kWidth / 2 - 20 && x < kWidth / 2 + 20 && y >= kHeight - 150 && y < kHeight - 110) {
                overGreen += isWhite;
                EXPECT_TRUE(Near(p, {0, 255, 0, 255})) << x << "," << y << " " << Describe(p);
            }
        }
    }
    EXPECT_GT(white, 200) << "the text shows over the red";
    EXPECT_EQ(overGreen, 0);
}

TEST_F(UIDrawTest, TextIsDrawnInItsColoursAndAlignment) {
    RectTransform& box = Element({0, 0}, {kWidth, 100});  // the lower half of the picture
    Text& text = box.gameObject().AddComponent<Text>();
    text.fontSize = 32;
    text.SetText("<color=#FF0000>REDRED</color><color=#00FF00>GREEN</color>");
    text.alignment = Text::Alignment::MiddleLeft;
    RgbaImage left = Draw();
    // Red letters come first, then green; nothing above the rect.
    int redX = -1, greenX = -1;
    // Columns are scanned from left to right, so each value is the first column with a clearly
    // coloured pixel. The thresholds pass over blended letter edges; -1 means none was found.
    for (int x = 0; x < kWidth; ++x) {
        for (int y = 100; y < kHeight; ++y) {
            Rgba8 p = left.At(x, y);
            if (redX < 0 && p.r > 200 && p.g < 60) redX = x;
            if (greenX < 0 && p.g > 200 && p.r < 60) greenX = x;
        }
    }
    ASSERT_GE(redX, 0) << "no red letters";
    ASSERT_GE(greenX, 0) << "no green letters";
    EXPECT_LT(redX, 10);
    EXPECT_LT(redX, greenX);
    EXPECT_EQ(Lit(left, 0, 0, kWidth, 100), 0);

    struct Case {
        Text::Alignment alignment;
        bool leftHalf, topHalf;  // where the letters are, within the rect
    };
    text.SetText("MMMM");
    text.SetColor(Color::White());
    for (Case c :
         {Case{Text::Alignment::UpperLeft, true, true}, Case{Text::Alignment::LowerRight, false, false},
          Case{Text::Alignment::UpperRight, false, true}}) {
        text.alignment = c.alignment;
        RgbaImage picture = Draw();
        int x0 = c.leftHalf ? 0 : kWidth / 2, y0 = c.topHalf ? 100 : 150;
        int inside = Lit(picture, x0, y0, x0 + kWidth / 2, y0 + 50);
        EXPECT_GT(inside, 100) << int(c.alignment);
        // Equal counts prove that no lit pixel lies elsewhere in the rect; a letter reaching over
        // the middle would make the total larger than the quarter's.
        EXPECT_EQ(Lit(picture, 0, 100, kWidth, kHeight), inside) << "all letters in the expected quarter";
    }
}

}  // namespace
}  // namespace kestrel::test

namespace kestrel::test {
namespace {

TEST_F(UIDrawTest, SpritesArePaintedWhereTheirKeyHasAPicture) {
    RgbaImage magenta(2, 2);
    // Four bytes per pixel. Green is not written and has to be 0 for the magenta expected below.
    for (std::size_t i = 0; i < magenta.pixels().size(); i += 4) {
        magenta.pixels()[i] = 255;
        magenta.pixels()[i + 2] = 255;
        magenta.pixels()[i + 3] = 255;
    }
    ASSERT_TRUE(frame->sprites().Add("icon/test", magenta));
    EXPECT_FALSE(frame->sprites().Add("icon/empty", RgbaImage()));
    // The white tint leaves the picture's colours as they are, and the 2 x 2 picture is stretched
    // over the whole rect.
    Picture({0, 0}, {40, 40}, Color::White()).sprite = "icon/test";
    Picture({50, 0}, {40, 40}, {1, 1, 0, 1}).sprite = "icon/unknown";  // no picture: its colour
    RgbaImage image = Draw();
    EXPECT_TRUE(Near(image.At(20, kHeight - 20), {255, 0, 255, 255})) << Describe(image.At(20, kHeight - 20));
    EXPECT_TRUE(Near(image.At(70, kHeight - 20), {255, 255, 0, 255})) << Describe(image.At(70, kHeight - 20));
}

}  // namespace
}  // namespace kestrel::test

namespace kestrel::test {
namespace {

// A pie over a disc picture stays inside the disc: the skill buttons' cooldown shade draws
// through one so that it never darkens the square corners around a round button.
TEST_F(UIDrawTest, APieOverADiscPictureLeavesTheCornersClear) {
    const int size = 64;
    RgbaImage disc(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Measured from pixel centres. The corner pixel is 31.5 away on both axes, 1984.5
            // squared against 1024 for the radius of 32, so it is skipped and stays clear.
            const float dx = (x + 0.5f) - size / 2.0f, dy = (y + 0.5f) - size / 2.0f;
            if (dx * dx + dy * dy > (size / 2.0f) * (size / 2.0f)) continue;
            for (int c = 0; c < 4; ++c) disc.pixels()[(std::size_t(y) * size + x) * 4 + c] = 255;
        }
    ASSERT_TRUE(frame->sprites().Add("ui/test_disc", disc));
    Image& shade = Picture({100, 50}, {100, 100}, Color::White());
    shade.type = Image::Type::Filled;
    shade.fillMethod = Image::FillMethod::Radial360;
    shade.fillOrigin = Image::Top;
    // A hundredth short of full leaves an open wedge of 3.6 degrees next to the top, so the image
    // is still drawn as a pie. The sampled corners lie about 45 degrees from it.
    shade.SetFillAmount(0.99f);
    // Each point is 45 pixels from the centre on both axes, about 64 away, so it is outside the
    // disc's radius of 50 but inside the square.
    auto corners = [&](const RgbaImage& picture) {
        // The image covers x 100..200 and rows 50..150 of the picture; 5 px in from each corner.
        int lit = 0;
        for (auto [x, y] : {std::pair{105, 55}, std::pair{195, 55}, std::pair{105, 145}, std::pair{195, 145}})
            lit += picture.At(x, y).r > 100;
        return lit;
    };
    RgbaImage square = Draw();
    EXPECT_EQ(corners(square), 4) << "without a picture the pie fills the square";
    shade.sprite = "ui/test_disc";
    RgbaImage round = Draw();
    EXPECT_EQ(corners(round), 0);
    EXPECT_GT(round.At(150, 120).r, 200) << "inside the disc the pie is drawn";
}

// A label's outline draws a dark edge around its letters (and nothing without one).
TEST_F(UIDrawTest, AnOutlinedLabelHasADarkEdgeOnALightBackground) {
    // Grey at 0.8 is 204 and the letters are white, so neither falls below 60: the dark pixels
    // counted come from the outline.
    Picture({0, 0}, {kWidth, kHeight}, Color{0.8f, 0.8f, 0.8f, 1});
    RectTransform& box = Element({0, 0}, {kWidth, 100});
    Text& text = box.gameObject().AddComponent<Text>();
    text.fontSize = 32;
    text.SetText("8888");
    text.SetColor(Color::White());
    auto dark = [](const RgbaImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.At(x, y).r < 60;
        return n;
    };
    EXPECT_EQ(dark(Draw()), 0);
    text.outlineWidth = 2;
    text.outlineColor = Color::Black();
    EXPECT_GT(dark(Draw()), 150);
    // Only the text's alpha drops to 0; the outline colour stays opaque black, so the edge can
    // vanish only by following the label's alpha.
    text.SetColor(Color{1, 1, 1, 0});
    EXPECT_EQ(dark(Draw()), 0) << "the edge fades with its label";
}

}  // namespace
}  // namespace kestrel::test
