#pragma once
// The window's pictures for the UI's sprite keys (stick, buttons, weapon and skill icons, item
// buttons, portraits, flags, the aim indicator's pieces), painted by code at start so the game
// needs no image files. Keys without a picture stay plain rectangles of their colour.
#include "render/RgbaImage.h"

#include <string>
#include <vector>

namespace kestrel {

class SpriteTextures;

class SpriteArt {
public:
    struct Entry {
        std::string key;
        RgbaImage image;
    };
    static std::vector<Entry> Paint();
    // Paints and adds every picture; the number added.
    static int AddTo(SpriteTextures& sprites);
};

}  // namespace kestrel
