/*
 * Runs AppSetting in small worlds stepped by hand and checks its frame rate label, its defaults
 * and its switch for the engine log. Where a test changes a field, it adds the component to an
 * inactive object, sets the field and then activates the object, so start-up already sees the
 * value.
 */
#include "foundation/AppSetting.h"
#include "foundation/WorldGlobals.h"

#include "platform/base/Log.h"
#include "platform/core/World.h"
#include "support/LogGuards.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

TEST(AppSetting, FrameRateCounterAveragesAndColours) {
    struct Row {
        float frameSeconds;
        float timeScale;
        const char* text;
        Color color;
    };
    // The rows bracket both colour changes: green at 31 but red at 29, red at 11 but yellow at 9.
    const std::vector<Row> rows = {
        {1.0f / 60, 1.0f, "fps:60", Color::Green()},
        {1.0f / 31, 1.0f, "fps:31", Color::Green()},
        {1.0f / 29, 1.0f, "fps:29", Color::Red()},
        {1.0f / 60, 0.5f, "fps:60", Color::Green()},  // slow motion is still 60 frames a second
        {1.0f / 20, 1.0f, "fps:20", Color::Red()},
        {1.0f / 12, 1.0f, "fps:12", Color::Red()},
        {1.0f / 11, 1.0f, "fps:11", Color::Red()},
        {1.0f / 9, 1.0f, "fps:9", Color::Yellow()},
        {1.0f / 4, 1.0f, "fps:4", Color::Yellow()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        World world;
        // At scale 0.5 a 1/60 s step moves scaled time by only 1/120 s, so a counter using scaled
        // time would miss the expected 60.
        world.time().timeScale = row.timeScale;
        GameObject& object = world.CreateObject("App");
        object.SetActive(false);
        AppSetting& app = object.AddComponent<AppSetting>();
        app.isDisplayFps = true;
        object.SetActive(true);
        // Past one counter period (0.5 s of frame time), short of the second.
        const int frames = static_cast<int>(0.5f / row.frameSeconds) + 2;
        // For the 1/9 s row, 4.5 is cut to 4 and 2 is added: 6 frames, about 0.67 s.
        for (int i = 0; i < frames; ++i) world.Step(row.frameSeconds);
        EXPECT_EQ(app.fpsText(), row.text);
        EXPECT_EQ(app.fpsColor(), row.color);
    }
}

TEST(AppSetting, TheCounterStaysOffUnlessAsked) {
    World world;
    AppSetting& app = world.CreateObject("App").AddComponent<AppSetting>();
    // About one second, twice the counter's period, so a running counter would have written its
    // text by now.
    for (int i = 0; i < 60; ++i) world.Step(1.0f / 60);
    EXPECT_EQ(app.fpsText(), "");
    EXPECT_EQ(app.fontSize, AppSetting::kFontSize);
    EXPECT_EQ(WorldGlobals::Of(world).targetFrameRate, 60);
    EXPECT_TRUE(WorldGlobals::Of(world).runInBackground);
    EXPECT_EQ(AppSetting::LabelRect(800), glm::vec4(400, 0, 100, 20));
}

TEST(AppSetting, InitiateSwitchesTheEngineLogAndSurvivesSceneLoads) {
    ScopedLogOutput restore(Log::Enabled());  // AppSetting switches the log; this puts it back
    World world;
    world.scenes().RegisterScene("Next", [](Scene&) {});
    GameObject& object = world.CreateObject("App");
    object.SetActive(false);
    AppSetting& app = object.AddComponent<AppSetting>();
    app.hasEngineLog = false;
    // The Ref can be tested after the load, where a plain reference to a destroyed component would
    // dangle.
    Ref<Component> kept = app.ref();
    object.SetActive(true);
    // No step has run yet, so the log must switch during activation itself.
    EXPECT_FALSE(Log::Enabled());

    world.scenes().LoadScene("Next");
    world.Step(0.02f);
    EXPECT_TRUE(kept);
}

}  // namespace
}  // namespace kestrel::test
