/*
 * Loads an image into one block of 8-bit RGB samples and answers questions about its colours. The
 * constructor fills the block and the queries read it through At, so check loaded() before asking
 * anything.
 */
#pragma once
// A PNG read back for the window's picture tests: pixels, counts in boxes, colours.
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kestrel::test {

struct Pixel {
    int r, g, b;
};

class Picture {
public:
    explicit Picture(const std::string& path) {
        int channels = 0;
        // The final 3 makes stb_image deliver three channels whatever the file holds, which the
        // stride in At relies on. A failed load leaves data_ null.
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
        // Truncated edges make the box half-open: at width 100, 0.25 to 0.5 covers columns 25 to
        // 49, so boxes sharing an edge share no pixel.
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
        // On a tie the smallest key wins, as max_element keeps the first maximum.
        int key = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                      return a.second < b.second;
                  })->first;
        // Returns the middle of the winning step: (200, 100, 50) has levels 12, 6, 3 and comes
        // back as (200, 104, 56).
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

}  // namespace kestrel::test
