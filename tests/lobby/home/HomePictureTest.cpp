// The home screen as drawn: the lobby camera's hero stand behind the screen, the screen's
// panels and labels over it.
#include "LobbyFixture.h"

#include "lobby/framework/UIManager.h"
#include "lobby/home/ScreenHome.h"
#include "lobby/home/UIHeroSelected.h"
#include "lobby/progression/ScreenProgression.h"
#include "platform/ui/UISystem.h"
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

// The mastery tab's hero stands in its area at the right, over the screen's opaque backdrop
// (a 3-D model drawn in the UI's order, not behind the screen).
TEST_F(HomePicture, TheMasteryTabShowsItsHeroOverTheScreen) {
    if (!ok) GTEST_SKIP() << "SDL cannot start its video subsystem";
    SignIn(Account({3, 1}, 2450, 12, 25, 1));
    BuildLobby();
    lobby.manager->EnterLobby();
    Frames(0.5f);
    UISystem::Of(world).Press("UILobby/Screens/ScreenHome/Navigation/BtnProgression");
    Frames(0.2f);
    auto* screen = lobby.manager->GetScreen<ScreenProgression>();
    ASSERT_NE(screen, nullptr);
    screen->SelectTab(ScreenProgression::kTabMastery);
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
        image.WritePng(std::string(dir) + "/mastery.png");
    auto heroPixels = [&](int x0, int y0, int x1, int y1) {
        const Rgba8 backdrop = image.At(x0 + 2, y1 - 2);
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Rgba8 p = image.At(x, y);
                if (std::abs(p.r - backdrop.r) + std::abs(p.g - backdrop.g) + std::abs(p.b - backdrop.b) > 60)
                    ++n;
            }
        return n;
    };
    EXPECT_GT(heroPixels(1100, 235, 1160, 375), 2500) << "no hero in the mastery tab's hero area";
    // Back home, the tab's model is gone from there.
    UISystem::Of(world).Press("UILobby/Screens/ScreenProgression/BtnBack");
    Frames(0.2f);
    frame.Render(world);
    image = frame.Capture();
    EXPECT_LT(heroPixels(1100, 235, 1160, 375), 300);
}

}  // namespace
}  // namespace kestrel
