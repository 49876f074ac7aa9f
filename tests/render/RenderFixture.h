#pragma once
// Offscreen drawing for render tests: SDL with the offscreen video driver and no sound, a
// small scene builder, and pixel checks on the frame read back.
#include "platform/core/World.h"
#include "platform/visual/BoxRenderer.h"
#include "platform/visual/Camera.h"
#include "render/FrameRenderer.h"
#include "render/RenderDevice.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace kestrel::test {

inline bool Near(Rgba8 p, Rgba8 expected, int tolerance = 6) {
    auto close = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    return close(p.r, expected.r) && close(p.g, expected.g) && close(p.b, expected.b);
}

inline std::string Describe(Rgba8 p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

inline Rgba8 ToRgba8(Color c) {
    auto ch = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {ch(c.r), ch(c.g), ch(c.b), 255};
}

class RenderTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 200;

    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        sdlFailure_.clear();
        if (SDL_Init(SDL_INIT_VIDEO) != 0) sdlFailure_ = SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        if (!sdlFailure_.empty()) GTEST_SKIP() << "SDL cannot start its video subsystem: " << sdlFailure_;
    }

    // Draws into an in-memory picture unless given other options.
    void Open(RenderOptions options = SurfaceOptions()) {
        device = std::make_unique<RenderDevice>(options);
        frame = std::make_unique<FrameRenderer>(*device);
    }
    static RenderOptions SurfaceOptions() {
        RenderOptions o;
        o.target = RenderOptions::Target::Surface;
        o.width = kWidth;
        o.height = kHeight;
        return o;
    }

    // With KESTREL_TEST_DUMP_DIR set, every frame drawn is also written there as a PNG.
    RgbaImage Draw() {
        if (!frame) Open();
        frame->Render(world);
        RgbaImage image = frame->Capture();
        if (const char* dir = std::getenv("KESTREL_TEST_DUMP_DIR"); dir && *dir) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            image.WritePng(std::string(dir) + "/" + info->test_suite_name() + "." + info->name() + "." +
                           std::to_string(dumped_++) + ".png");
        }
        return image;
    }

    // A camera straight above the origin looking down, +z up the picture, clearing to `sky`.
    Camera& TopDownCamera(float height = 20, Color sky = {0, 0, 1, 1}) {
        GameObject& object = world.CreateObject("Camera");
        object.tag = std::string(Camera::kMainCameraTag);
        object.transform().SetPosition({0, height, 0});
        object.transform().SetEulerAngles({90, 0, 0});
        Camera& camera = object.AddComponent<Camera>();
        camera.fieldOfView = 60;
        camera.backgroundColor = sky;
        return camera;
    }

    BoxRenderer& Box(std::string name, glm::vec3 center, glm::vec3 size, Color color) {
        BoxRenderer& box = world.CreateObject(std::move(name)).AddComponent<BoxRenderer>();
        box.transform().SetPosition(center);
        box.size = size;
        box.SetColor(color);
        return box;
    }

    World world;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<FrameRenderer> frame;

private:
    static inline std::string sdlFailure_;
    int dumped_ = 0;
};

}  // namespace kestrel::test
