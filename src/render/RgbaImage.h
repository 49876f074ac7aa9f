#pragma once
// A picture in memory: 8-bit RGBA, rows from the top, as read back from a frame.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace kestrel {

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

class RgbaImage {
public:
    RgbaImage() = default;
    RgbaImage(int width, int height)
        : width_(width), height_(height), pixels_(std::size_t(width) * height * 4) {}

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return pixels_.empty(); }
    std::vector<std::uint8_t>& pixels() { return pixels_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    // x from the left, y from the top; throws std::out_of_range outside the picture.
    Rgba8 At(int x, int y) const;

    // Throws std::runtime_error naming the path when the file cannot be written.
    void WritePng(const std::filesystem::path& path) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace kestrel
