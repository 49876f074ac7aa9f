// Starts the kestrel program for a battle screenshot and checks what a player would see:
// the battle drawn (not a blank or uniform frame) and the HUD's pieces in their places.
// Run under a display (xvfb-run) by ctest.
#include <gtest/gtest.h>
#include "support/Picture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

using kestrel::test::Picture;
using kestrel::test::Pixel;

bool White(Pixel p) {
    return p.r > 215 && p.g > 215 && p.b > 215;
}
bool HealthGreen(Pixel p) {
    return p.g > 170 && p.r < 140 && p.b < 120;
}
bool Yellow(Pixel p) {
    return p.r > 200 && p.g > 200 && p.b < 140;
}

TEST(KestrelWindow, BattleScreenshotShowsTheBattleAndTheHud) {
    const std::filesystem::path shot = std::filesystem::path(KESTREL_TEST_OUTPUT_DIR) / "battle.png";
    std::filesystem::remove(shot);
    // Jenny by herself for 20 s of game time: the bots have come and the battle runs.
    const std::string command =
        std::string("\"") + KESTREL_BINARY + "\" --screenshot \"" + shot.string() +
        "\" --after 20 --start-phase 3 --seed 7 --hero Jenny --bots 6 --autopilot > \"" +
        (shot.string() + ".log") + "\" 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Picture picture(shot.string());
    ASSERT_TRUE(picture.loaded()) << shot;
    ASSERT_EQ(picture.width(), 1280);
    ASSERT_EQ(picture.height(), 720);

    // Not blank, not one flat colour: the scene with its shading and the HUD on top.
    EXPECT_GT(picture.DistinctColours(), 200);

    // The movement stick's knob, bottom left, drawn faint while at rest (light, not white, so
    // the battle under it shows); the four skill buttons' rings, bottom right; and neither on
    // the other side.
    // The knob is a light veil, so its colour follows the ground under it: it is told by being
    // clearly lighter than the bare ground beside the stick, and not white.
    const Pixel bare = picture.At(int(0.30f * picture.width()), int(0.95f * picture.height()));
    const int groundLight = (int(bare.r) + int(bare.g) + int(bare.b)) / 3;
    EXPECT_GT(picture.Count(0.06f, 0.76f, 0.14f, 0.89f,
                            [groundLight](Pixel p) {
                                return (int(p.r) + int(p.g) + int(p.b)) / 3 > groundLight + 20 && !White(p);
                            }),
              3000);
    EXPECT_LT(picture.Count(0.0f, 0.6f, 0.25f, 1.0f, White), 300);
    EXPECT_GT(picture.Count(0.6f, 0.35f, 1.0f, 1.0f, White), 1200);
    EXPECT_LT(picture.Count(0.25f, 0.0f, 0.55f, 0.2f, White), 1000);
    // The play clock, top centre.
    EXPECT_GT(picture.Count(0.42f, 0.0f, 0.58f, 0.07f, White), 100);
    // The minimap's arrow, top left.
    EXPECT_GT(picture.Count(0.0f, 0.0f, 0.15f, 0.22f, Yellow), 20);
    // The "Fight!" title scaled itself away after the battle's start.
    EXPECT_LT(picture.Count(0.35f, 0.3f, 0.65f, 0.45f, Yellow), 100);
    // The local hero in the middle, its green health bar just above it.
    EXPECT_GT(picture.Count(0.4f, 0.25f, 0.6f, 0.4f, HealthGreen), 150);
    // The hero's figure at the screen centre (about 1100 pixels at the battle camera's view).
    const Pixel ground = picture.Dominant();
    EXPECT_GT(picture.Count(0.45f, 0.35f, 0.55f, 0.55f,
                            [&](Pixel p) {
                                return std::abs(p.r - ground.r) + std::abs(p.g - ground.g) +
                                           std::abs(p.b - ground.b) >
                                       90;
                            }),
              700);
}

// A benchmark asked for a picture writes it on every run, however its last frame falls in
// time, and a picture it cannot write fails the run.
TEST(KestrelWindow, BenchmarkWritesItsScreenshotEveryTimeOrFails) {
    const std::filesystem::path dir = std::filesystem::path(KESTREL_TEST_OUTPUT_DIR);
    auto run = [&](const std::filesystem::path& shot) {
        const std::string command = std::string("\"") + KESTREL_BINARY +
                                    "\" --benchmark 0.3 --screenshot \"" + shot.string() + "\" > \"" +
                                    (dir / "benchmark.log").string() + "\" 2>&1";
        return std::system(command.c_str());
    };
    for (int i = 0; i < 3; ++i) {
        const std::filesystem::path shot = dir / ("benchmark" + std::to_string(i) + ".png");
        std::filesystem::remove(shot);
        ASSERT_EQ(run(shot), 0) << "run " << i;
        Picture picture(shot.string());
        ASSERT_TRUE(picture.loaded()) << shot;
        EXPECT_GT(picture.DistinctColours(), 200) << shot;
    }
    EXPECT_NE(run(dir / "no-such-folder" / "benchmark.png"), 0);
}

TEST(KestrelWindow, RecordFramesWritesEveryNthFrameOrFails) {
    const std::filesystem::path dir = std::filesystem::path(KESTREL_TEST_OUTPUT_DIR) / "recorded";
    std::filesystem::remove_all(dir);
    auto run = [&](const std::string& arguments) {
        const std::string command = std::string("\"") + KESTREL_BINARY + "\" " + arguments + " > \"" +
                                    (std::filesystem::path(KESTREL_TEST_OUTPUT_DIR) / "record.log").string() +
                                    "\" 2>&1";
        return std::system(command.c_str());
    };
    // Frames 0, 6 and 12 of 13.
    ASSERT_EQ(run("--record-frames \"" + dir.string() +
                  "\" --record-every 6 --frames 13 --width 320 --height 180 "
                  "--seed 3 --bots 1"),
              0);
    for (const char* name : {"frame_00000.png", "frame_00001.png", "frame_00002.png"}) {
        Picture picture((dir / name).string());
        ASSERT_TRUE(picture.loaded()) << name;
        EXPECT_EQ(picture.width(), 320);
        EXPECT_EQ(picture.height(), 180);
        EXPECT_GT(picture.DistinctColours(), 20) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "frame_00003.png"));

    // No length given, or a folder that cannot be made: a clear failure, not an empty success.
    EXPECT_NE(run("--record-frames \"" + dir.string() + "\" --seed 3"), 0);
    const std::filesystem::path file = dir / "frame_00000.png";
    EXPECT_NE(run("--record-frames \"" + (file / "sub").string() + "\" --frames 2 --seed 3"), 0);
}

}  // namespace
