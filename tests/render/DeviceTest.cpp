/*
 * Draws through hidden windows, once with whichever renderer the device picks and once with
 * software forced, and reads pixels back to prove that the picture arrived. The window tests share
 * one world across both passes but release the frame and then the device at the end of each. The
 * remaining tests cover the PNG round trip and the failures a caller must be able to understand:
 * an unwritable path, an empty image, a pixel out of range, a folder without fonts and a zero
 * width.
 */
#include "RenderFixture.h"

#include "render/FontCache.h"

#include <stb_image.h>

#include <filesystem>
#include <fstream>

namespace kestrel::test {
namespace {

class DeviceTest : public RenderTest {
protected:
    void RedBoxScene() {
        TopDownCamera(20, Color::Black());
        Box("Crate", {0, 1, 0}, {4, 2, 4}, Color::Red());
    }
    // A hidden window of the test's size, with the software renderer when asked.
    void OpenHiddenWindow(bool forceSoftware) {
        RenderOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.hidden = true;
        options.forceSoftware = forceSoftware;
        // The frame is built on the current device, and Open replaces the device before the frame.
        // Dropping the frame first keeps it from outliving the device it draws with.
        frame.reset();
        Open(options);
    }
    static std::filesystem::path TempFile(const std::string& name) {
        // The process id keeps test runs going on at the same time from sharing a file.
        return std::filesystem::temp_directory_path() /
               ("kestrel_render_" + std::to_string(getpid()) + "_" + name);
    }
};

TEST_F(DeviceTest, WindowDrawsWithTheAcceleratedRendererOrTheSoftwareFallback) {
    for (bool forceSoftware : {false, true}) {
        SCOPED_TRACE(forceSoftware ? "software forced" : "accelerated if possible");
        OpenHiddenWindow(forceSoftware);
        if (forceSoftware) {
            EXPECT_TRUE(device->software());
            EXPECT_EQ(device->rendererName(), "software");
        }
        EXPECT_EQ(device->outputSize(), glm::ivec2(kWidth, kHeight));
        // The world survives from the first pass, so building the scene again would add a second
        // camera and crate.
        if (world.Find("Crate") == nullptr) RedBoxScene();
        RgbaImage image = Draw();
        Rgba8 centre = image.At(kWidth / 2, kHeight / 2);
        EXPECT_GT(centre.r, 200) << Describe(centre) << " with " << device->rendererName();
        EXPECT_LT(centre.g, 30);
        // The crate covers only the middle, so the corner must show the camera's black background.
        EXPECT_TRUE(Near(image.At(2, 2), {0, 0, 0, 255}));
        frame->Present();
        frame.reset();
        device.reset();
    }
}

TEST_F(DeviceTest, AWindowFrameDrawnWhileTheOneBeforeIsShownIsTheOneCaptured) {
    for (bool forceSoftware : {false, true}) {
        SCOPED_TRACE(forceSoftware ? "software forced" : "accelerated if possible");
        OpenHiddenWindow(forceSoftware);
        Camera& camera =
            world.Find("Camera") ? *world.Find("Camera")->GetComponent<Camera>() : TopDownCamera();
        // A different picture each frame: what is read after a Draw is that frame, in full.
        const Color colours[] = {Color::Red(), Color::Green(), Color{0, 0, 1, 1}, Color::White()};
        for (const Color& c : colours) {
            camera.backgroundColor = c;
            frame->Draw(world);
            RgbaImage image = frame->Capture();
            EXPECT_TRUE(Near(image.At(kWidth / 2, kHeight / 2), ToRgba8(c)))
                << Describe(image.At(kWidth / 2, kHeight / 2)) << " with " << device->rendererName();
            // A second pixel, close to a corner, shows that the new colour covers the frame and
            // not just its middle.
            EXPECT_TRUE(Near(image.At(1, kHeight - 2), ToRgba8(c)));
        }
        frame->Show();
        frame.reset();
        device.reset();
    }
}

TEST_F(DeviceTest, FrameWrittenAsPngReadsBackTheSame) {
    RedBoxScene();
    RgbaImage image = Draw();
    const auto path = TempFile("frame.png");
    image.WritePng(path);
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels gives a buffer of w * h * 4 bytes, the layout the comparison below
    // expects whatever the file stores.
    unsigned char* decoded = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(decoded, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    EXPECT_TRUE(std::equal(decoded, decoded + std::size_t(w) * h * 4, image.pixels().begin()));
    stbi_image_free(decoded);
    std::filesystem::remove(path);

    try {
        image.WritePng("/nonexistent-dir/frame.png");
        FAIL() << "writing into a missing folder must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-dir/frame.png"), std::string::npos) << e.what();
    }
    EXPECT_THROW(RgbaImage().WritePng(TempFile("empty.png")), std::runtime_error);
    // Columns run from 0 to kWidth - 1, so kWidth is the first one out of range.
    EXPECT_THROW(image.At(kWidth, 0), std::out_of_range);
}

TEST_F(DeviceTest, MissingFontsAreAClearError) {
    Open();
    const auto empty = TempFile("nofonts");
    std::filesystem::create_directories(empty);
    try {
        FontCache fonts(device->renderer(), empty);
        FAIL() << "a folder without fonts must be refused";
    } catch (const std::runtime_error& e) {
        std::string message = e.what();
        // The message must name the font file, the folder searched and the package that provides
        // it, so that a user can act on it.
        EXPECT_NE(message.find("DejaVuSans.ttf"), std::string::npos) << message;
        EXPECT_NE(message.find(empty.string()), std::string::npos) << message;
        EXPECT_NE(message.find("fonts-dejavu-core"), std::string::npos) << message;
    }
    std::filesystem::remove(empty);
}

TEST_F(DeviceTest, BadSizesAreRefused) {
    RenderOptions options = SurfaceOptions();
    options.width = 0;
    EXPECT_THROW(RenderDevice{options}, std::runtime_error);
}

}  // namespace
}  // namespace kestrel::test
