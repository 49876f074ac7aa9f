#pragma once
// Pictures for sprite keys (UI images, scene quads), owned here. A key without a picture is
// drawn as a plain rectangle of its colour.
#include "render/RgbaImage.h"

#include <map>
#include <string>

struct SDL_Renderer;
struct SDL_Texture;

namespace kestrel {

class SpriteTextures {
public:
    explicit SpriteTextures(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~SpriteTextures();
    SpriteTextures(const SpriteTextures&) = delete;
    SpriteTextures& operator=(const SpriteTextures&) = delete;

    // Replaces any picture of that key; false (and logged) when SDL cannot take it.
    bool Add(const std::string& key, const RgbaImage& image);
    void Remove(const std::string& key);
    SDL_Texture* Find(const std::string& key) const;
    // Width over height of the key's picture, 0 when there is none.
    float Aspect(const std::string& key) const;

private:
    struct Entry {
        SDL_Texture* texture;
        int width, height;
    };
    SDL_Renderer* renderer_;
    std::map<std::string, Entry, std::less<>> textures_;
};

}  // namespace kestrel
