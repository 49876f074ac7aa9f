// The home screen as drawn: the lobby camera's hero stand behind the screen, the screen's
// panels and labels over it.
#include "LobbyFixture.h"

#include "lobby/framework/UIManager.h"
#include "lobby/home/ScreenHome.h"
#include "lobby/home/UIHeroSelected.h"
#include "render/FrameRenderer.h"
#include "render/RenderDevice.h"
#include "showcase/UIHeroModel.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace kestrel {
namespace {

struct HomePicture : ::testing::Test, test::LobbyFixture {
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ok = SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    static void TearDownTestSuite() { SDL_Quit(); }
    static inline bool ok = false;
};

TEST_F(HomePicture, ShowsTheHeroBetweenThePanels) {
    if (!ok) GTEST_SKIP() << "SDL cannot start its video subsystem";
    SignIn(Account({3, 1}, 2450, 12, 25, 1));
    BuildLobby();
    lobby.manager->EnterLobby();
    Frames(1.0f);
    RenderOptions options;
    options.target = RenderOptions::Target::Surface;
    options.width = 1280;
    options.height = 720;
    RenderDevice device(options);
    FrameRenderer frame(device);
    frame.Render(world);
    RgbaImage image = frame.Capture();
    if (const char* dir = std::getenv("KESTREL_TEST_DUMP_DIR"); dir && *dir)
        image.WritePng(std::string(dir) + "/home.png");

    std::set<std::uint32_t> colours;
    for (int y = 0; y < 720; y += 3)
        for (int x = 0; x < 1280; x += 3) {
            Rgba8 p = image.At(x, y);
            colours.insert(std::uint32_t(p.r) << 16 | std::uint32_t(p.g) << 8 | p.b);
        }
    EXPECT_GT(colours.size(), 200u);
    EXPECT_GT(frame.stats().scene.renderersDrawn, 1);  // the hero and its shadow
    EXPECT_GT(frame.stats().uiGraphics, 40);

    // The middle of the picture is the selected hero (Guzo), not the lobby's backdrop.
    int heroPixels = 0;
    for (int y = 250; y < 520; ++y)
        for (int x = 600; x < 680; ++x) {
            Rgba8 p = image.At(x, y);
            if (std::abs(p.r - 41) + std::abs(p.g - 56) + std::abs(p.b - 97) > 60) ++heroPixels;
        }
    EXPECT_GT(heroPixels, 2000);
}

}  // namespace
}  // namespace kestrel
