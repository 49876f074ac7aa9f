/*
 * Keeps one SDL texture for each sprite key, made by Add from a picture in memory and looked up by
 * Find and Aspect. The textures belong to this class: a pointer from Find is good only until its
 * key is added again or removed.
 */
#include "render/SpriteTextures.h"

#include "platform/base/Log.h"

#include <SDL.h>

namespace kestrel {

SpriteTextures::~SpriteTextures() {
    for (auto& [key, entry] : textures_) SDL_DestroyTexture(entry.texture);
}

bool SpriteTextures::Add(const std::string& key, const RgbaImage& image) {
    if (image.empty()) {
        Log::Warning("Sprite {0} has an empty picture", key);
        return false;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                             image.width(), image.height());
    if (!texture || SDL_UpdateTexture(texture, nullptr, image.pixels().data(), image.width() * 4) != 0) {
        Log::Warning("Cannot load sprite {0}: {1}", key, SDL_GetError());
        if (texture) SDL_DestroyTexture(texture);
        return false;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // The old picture goes only once the new one is ready, so a failed Add leaves it in place.
    // Without the Remove, emplace would keep the old entry and the new texture would be lost.
    Remove(key);
    textures_.emplace(key, Entry{texture, image.width(), image.height()});
    return true;
}

void SpriteTextures::Remove(const std::string& key) {
    if (auto it = textures_.find(key); it != textures_.end()) {
        SDL_DestroyTexture(it->second.texture);
        textures_.erase(it);
    }
}

SDL_Texture* SpriteTextures::Find(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second.texture;
}

float SpriteTextures::Aspect(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() || it->second.height == 0
               ? 0.0f
               : float(it->second.width) / float(it->second.height);
}

}  // namespace kestrel
