// Starts the kestrel program for a battle screenshot and checks what a player would see:
// the battle drawn (not a blank or uniform frame) and the HUD's pieces in their places.
// Run under a display (xvfb-run) by ctest.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

struct Pixel {
    int r, g, b;
};

class Picture {
public:
    explicit Picture(const std::string& path) {
        int channels = 0;
        data_.reset(stbi_load(path.c_str(), &width_, &height_, &channels, 3));
    }
    bool loaded() const { return data_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    Pixel At(int x, int y) const {
        const unsigned char* p = data_.get() + (std::size_t(y) * width_ + x) * 3;
        return {p[0], p[1], p[2]};
    }
    // Pixels matching `test` inside the box given in fractions of the picture (y from the top).
    int Count(float x0, float y0, float x1, float y1, const std::function<bool(Pixel)>& test) const {
        int n = 0;
        for (int y = int(y0 * height_); y < int(y1 * height_); ++y)
            for (int x = int(x0 * width_); x < int(x1 * width_); ++x) n += test(At(x, y)) ? 1 : 0;
        return n;
    }
    // The most frequent colour, quantised to 16 levels per channel.
    Pixel Dominant() const {
        std::map<int, int> counts;
        for (int y = 0; y < height_; y += 2)
            for (int x = 0; x < width_; x += 2) {
                Pixel p = At(x, y);
                ++counts[(p.r / 16) << 8 | (p.g / 16) << 4 | (p.b / 16)];
            }
        int key = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                      return a.second < b.second;
                  })->first;
        return {((key >> 8) & 15) * 16 + 8, ((key >> 4) & 15) * 16 + 8, (key & 15) * 16 + 8};
    }
    int DistinctColours() const {
        std::map<int, int> counts;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                Pixel p = At(x, y);
                ++counts[(p.r / 8) << 10 | (p.g / 8) << 5 | (p.b / 8)];
            }
        return int(counts.size());
    }

private:
    struct Free {
        void operator()(unsigned char* p) const { stbi_image_free(p); }
    };
    std::unique_ptr<unsigned char, Free> data_;
    int width_ = 0, height_ = 0;
};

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

    // The movement stick's knob, bottom left; the four skill buttons' rings, bottom right; and
    // neither on the other side.
    EXPECT_GT(picture.Count(0.0f, 0.6f, 0.25f, 1.0f, White), 3000);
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
    const Pixel ground = picture.Dominant();
    EXPECT_GT(picture.Count(0.45f, 0.35f, 0.55f, 0.55f,
                            [&](Pixel p) {
                                return std::abs(p.r - ground.r) + std::abs(p.g - ground.g) +
                                           std::abs(p.b - ground.b) >
                                       90;
                            }),
              1500);
}

}  // namespace
