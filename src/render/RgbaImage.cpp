/*
 * Reads single pixels of a picture and writes the whole of it as a PNG, throwing on failure.
 */
#include "render/RgbaImage.h"

#include <stb_image_write.h>

#include <stdexcept>
#include <string>

namespace kestrel {

Rgba8 RgbaImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") outside a " +
                                std::to_string(width_) + " x " + std::to_string(height_) + " picture");
    }
    // Four bytes a pixel, row after row: in a picture 10 wide, (3, 2) starts at byte (2 * 10 + 3)
    // * 4 = 92.
    const std::uint8_t* p = &pixels_[(std::size_t(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void RgbaImage::WritePng(const std::filesystem::path& path) const {
    if (empty()) throw std::runtime_error("cannot write PNG " + path.string() + ": the picture is empty");
    if (stbi_write_png(path.string().c_str(), width_, height_, 4, pixels_.data(), width_ * 4) == 0) {
        throw std::runtime_error("cannot write PNG " + path.string());
    }
}

}  // namespace kestrel
