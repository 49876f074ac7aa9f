// Starts the kestrel program on a fresh data folder (embedded servers) with --tour --autopilot
// and checks what a player would have seen: a picture of each screen of the path, none blank,
// each unlike the others, each taken while the screen it is named after was up.
// Run under a display (xvfb-run) by ctest.
#include "support/Picture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using kestrel::test::Picture;
using kestrel::test::Pixel;

bool Contains(const nlohmann::json& texts, const std::string& wanted) {
    for (const auto& t : texts)
        if (t.get<std::string>().find(wanted) != std::string::npos) return true;
    return false;
}

// Share of sampled pixels that differ clearly between two pictures of one size.
double Difference(const Picture& a, const Picture& b) {
    int differ = 0, total = 0;
    for (int y = 0; y < a.height(); y += 3)
        for (int x = 0; x < a.width(); x += 3) {
            Pixel p = a.At(x, y), q = b.At(x, y);
            ++total;
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 48) ++differ;
        }
    return total ? double(differ) / total : 0;
}

TEST(KestrelTour, EveryScreenOfThePathIsPictured) {
    const std::filesystem::path dir = std::filesystem::path(KESTREL_TEST_OUTPUT_DIR) / "tour";
    const std::filesystem::path data = std::filesystem::path(KESTREL_TEST_OUTPUT_DIR) / "tour-data";
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    const std::string command = std::string("\"") + KESTREL_BINARY + "\" --tour \"" + dir.string() +
                                "\" --autopilot --data \"" + data.string() +
                                "\" --width 960 --height 540 --start-phase 3 --seed 11 > \"" +
                                (dir.parent_path() / "tour.log").string() + "\" 2>&1";
    const int rc = std::system(command.c_str());
    ASSERT_EQ(rc, 0) << "kestrel --tour failed; see " << (dir.parent_path() / "tour.log");

    std::ifstream file(dir / "tour.json");
    ASSERT_TRUE(file) << "no tour.json";
    const nlohmann::json tour = nlohmann::json::parse(file);
    const std::vector<std::string> names = {"loading",  "hero-choice", "training",    "name",
                                            "home",     "box-opening", "heroes",      "shop",
                                            "settings", "match-found", "battle",      "result",
                                            "rewards",  "home-again",  "progression", "leaderboard"};
    ASSERT_EQ(tour["pictures"].size(), names.size());

    std::map<std::string, nlohmann::json> state;
    std::map<std::string, Picture> pictures;
    double lastTime = -1;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const nlohmann::json& shot = tour["pictures"][i];
        const std::string& name = names[i];
        EXPECT_EQ(shot["picture"], name + ".png");
        EXPECT_GT(shot["gameSeconds"].get<double>(), lastTime) << name << " came out of order";
        lastTime = shot["gameSeconds"].get<double>();
        state[name] = shot;
        Picture picture((dir / (name + ".png")).string());
        ASSERT_TRUE(picture.loaded()) << name;
        EXPECT_EQ(picture.width(), 960);
        EXPECT_EQ(picture.height(), 540);
        // Not blank: even the plain panels (loading, hero choice, name) have their texts in several shades.
        const bool flat = name == "loading" || name == "rewards" || name == "box-opening" ||
                          name == "hero-choice" || name == "name";
        EXPECT_GT(picture.DistinctColours(), flat ? 25 : 150) << name;
        pictures.emplace(name, std::move(picture));
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            // The two home pictures show the same screen; they differ in the counters at least.
            const double least = names[i] == "home" && names[j] == "home-again" ? 0.0002 : 0.04;
            EXPECT_GT(Difference(pictures.at(names[i]), pictures.at(names[j])), least)
                << names[i] << " and " << names[j] << " look the same";
        }

    // Each picture was taken with its screen up.
    EXPECT_EQ(state["loading"]["scene"], "LoadingScene");
    EXPECT_TRUE(state["loading"]["loading"].get<bool>());
    EXPECT_TRUE(Contains(state["loading"]["texts"], "KESTREL"));

    // A new player's first run: the hero choice, the training with its first hint, the name.
    EXPECT_EQ(state["hero-choice"]["scene"], "MenuSceneTutorial");
    EXPECT_TRUE(Contains(state["hero-choice"]["texts"], "Choose your hero"));
    EXPECT_EQ(state["training"]["scene"], "GameSceneTutorial");
    EXPECT_FALSE(state["training"]["loading"].get<bool>());
    EXPECT_TRUE(Contains(state["name"]["texts"], "What is your name?"));

    // The hero screen, opened from home: the selected hero's name and level, its stats board, the
    // model standing in the hero area left of the board.
    EXPECT_EQ(state["heroes"]["scene"], "MenuScene");
    EXPECT_EQ(state["heroes"]["screen"], "ScreenCharacter");
    EXPECT_TRUE(Contains(state["heroes"]["texts"], "lv."));
    EXPECT_TRUE(Contains(state["heroes"]["texts"], "HEALTH"));
    EXPECT_TRUE(Contains(state["heroes"]["texts"], "SELECT"));
    {
        const Picture& p = pictures.at("heroes");
        const Pixel backdrop = p.Dominant();
        EXPECT_GT(p.Count(0.31f, 0.4f, 0.38f, 0.65f,
                          [backdrop](Pixel c) {
                              return std::abs(c.r - backdrop.r) + std::abs(c.g - backdrop.g) +
                                         std::abs(c.b - backdrop.b) >
                                     60;
                          }),
                  1500)
            << "heroes: no hero model in the hero area";
    }

    EXPECT_EQ(state["shop"]["screen"], "ScreenShop");
    EXPECT_TRUE(Contains(state["shop"]["texts"], "SHOP"));
    EXPECT_TRUE(Contains(state["shop"]["texts"], "$4.99")) << "the store's prices on the gem packs";
    EXPECT_EQ(state["settings"]["screen"], "ScreenHome");
    EXPECT_TRUE(Contains(state["settings"]["texts"], "Settings"));
    EXPECT_TRUE(Contains(state["settings"]["texts"], "Graphics"));

    for (const char* home : {"home", "home-again"}) {
        EXPECT_EQ(state[home]["scene"], "MenuScene") << home;
        EXPECT_EQ(state[home]["screen"], "ScreenHome") << home;
        EXPECT_FALSE(state[home]["loading"].get<bool>()) << home;
        EXPECT_FALSE(state[home]["matchFound"].get<bool>()) << home;
        EXPECT_TRUE(Contains(state[home]["texts"], "BATTLE")) << home;
        EXPECT_TRUE(Contains(state[home]["texts"], "LEAGUE")) << home;
        // The battle button (orange) in the lower right, the hero standing in the middle.
        const Picture& p = pictures.at(home);
        EXPECT_GT(p.Count(0.75f, 0.8f, 0.95f, 0.92f,
                          [](Pixel c) { return c.r > 200 && c.g > 120 && c.g < 190 && c.b < 80; }),
                  5000)
            << home;
        const Pixel backdrop = p.Dominant();
        EXPECT_GT(p.Count(0.47f, 0.45f, 0.53f, 0.65f,
                          [backdrop](Pixel c) {
                              return std::abs(c.r - backdrop.r) + std::abs(c.g - backdrop.g) +
                                         std::abs(c.b - backdrop.b) >
                                     60;
                          }),
                  1500)
            << home << ": no hero in the middle";
    }

    EXPECT_TRUE(state["match-found"]["matchFound"].get<bool>());
    EXPECT_TRUE(Contains(state["match-found"]["texts"], "#Room Id:"));

    EXPECT_EQ(state["battle"]["scene"], "GameScene");
    EXPECT_TRUE(state["battle"]["battlePlaying"].get<bool>());
    EXPECT_TRUE(state["battle"]["result"].is_null());

    // Pixels of a part of a picture unlike its most common colour (a model standing there).
    auto standing = [&](const char* name, float x0, float y0, float x1, float y1) {
        const Picture& p = pictures.at(name);
        const Pixel backdrop = p.Dominant();
        return p.Count(x0, y0, x1, y1, [backdrop](Pixel c) {
            return std::abs(c.r - backdrop.r) + std::abs(c.g - backdrop.g) + std::abs(c.b - backdrop.b) > 60;
        });
    };

    EXPECT_EQ(state["result"]["result"], "outcome");
    EXPECT_TRUE(Contains(state["result"]["texts"], "Victory") ||
                Contains(state["result"]["texts"], "Defeated"));
    EXPECT_TRUE(Contains(state["result"]["texts"], "Rank: #"));
    {
        // The killer's (or the winner's) hero, undimmed, under the killer's name: bright pixels
        // over the darkened battle.
        const Picture& p = pictures.at("result");
        EXPECT_GT(p.Count(0.43f, 0.55f, 0.57f, 0.72f,
                          [](Pixel c) {
                              return std::max({c.r, c.g, c.b}) > 120;
                          }),
                  800)
            << "result: no hero model in the outcome panel";
    }

    // The box-opening popup with its 3-D box landed, over the hidden home screen.
    EXPECT_EQ(state["box-opening"]["scene"], "MenuScene");
    EXPECT_EQ(state["box-opening"]["boxOpening"], "box");
    EXPECT_FALSE(Contains(state["box-opening"]["texts"], "BATTLE"));
    EXPECT_GT(standing("box-opening", 0.35f, 0.3f, 0.65f, 0.75f), 4000) << "box-opening: no box";

    EXPECT_EQ(state["rewards"]["scene"], "EmptyScene");
    EXPECT_EQ(state["rewards"]["result"], "rewards");
    EXPECT_TRUE(Contains(state["rewards"]["texts"], "Home"));
    EXPECT_TRUE(Contains(state["rewards"]["texts"], "TROPHIES"));
    EXPECT_TRUE(Contains(state["rewards"]["texts"], "COINS"));
    EXPECT_GT(standing("rewards", 0.17f, 0.35f, 0.35f, 0.74f), 1500) << "rewards: no own hero";

    // The lobby screens the tour walks to after the path, with their content drawn.
    EXPECT_EQ(state["progression"]["screen"], "ScreenProgression");
    EXPECT_TRUE(Contains(state["progression"]["texts"], "LEAGUES"));
    EXPECT_TRUE(Contains(state["progression"]["texts"], "LEAGUE 1"));
    EXPECT_EQ(state["leaderboard"]["screen"], "ScreenLeaderboard");
    EXPECT_TRUE(Contains(state["leaderboard"]["texts"], "LEADERBOARD"));
    EXPECT_TRUE(Contains(state["leaderboard"]["texts"], "YOU")) << "the player's own row";
}

}  // namespace
