/*
 * Finds the two font files, opens them at each pixel size on demand, and turns strings into
 * textures that are kept in a map. Text and OutlinedText first look for their key in that map; on
 * a miss they render a surface and pass it to Make, which uploads it and stores the result. Each
 * hit or new entry is stamped with the frame counter, and EndFrame advances that counter and
 * destroys pictures whose stamp is too old. Callers therefore have to ask for a picture again in
 * each frame they draw it, and EndFrame has to run once per frame.
 */
#include "render/FontCache.h"

#include "platform/base/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace kestrel {

namespace {

constexpr unsigned long long kKeepFrames = 120;  // unused text pictures live this many frames
// A soft limit: above it EndFrame drops what the frame just ended did not use, but pictures in use
// stay however many there are.
constexpr std::size_t kMaxTexts = 2048;

}  // namespace

std::vector<std::filesystem::path> FontCache::SearchDirectories() {
    std::vector<std::filesystem::path> dirs;
    // Comes first because Find takes the first match; an unset or empty variable adds no folder.
    if (const char* env = std::getenv("KESTREL_FONT_DIR"); env && *env) dirs.emplace_back(env);
    dirs.emplace_back("/usr/share/fonts/truetype/dejavu");
    dirs.emplace_back("/usr/share/fonts/dejavu");
    dirs.emplace_back("/usr/share/fonts/TTF");
    dirs.emplace_back("/usr/local/share/fonts");
    return dirs;
}

std::filesystem::path FontCache::Find(const std::string& fileName,
                                      const std::vector<std::filesystem::path>& dirs) {
    std::string searched;
    for (const auto& dir : dirs) {
        std::error_code error;
        std::filesystem::path candidate = dir / fileName;
        // With the error code a missing or unreadable folder counts as no match instead of
        // throwing, so the search goes on.
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
        searched += (searched.empty() ? "" : ", ") + dir.string();
    }
    throw std::runtime_error("font " + fileName + " not found (searched " + searched +
                             "); install the fonts-dejavu-core package or set KESTREL_FONT_DIR");
}

FontCache::FontCache(SDL_Renderer* renderer, const std::filesystem::path& fontDirectory)
    : renderer_(renderer) {
    std::vector<std::filesystem::path> dirs =
        fontDirectory.empty() ? SearchDirectories() : std::vector<std::filesystem::path>{fontDirectory};
    // Both files are looked up before SDL_ttf starts, so a missing regular font throws with
    // nothing to shut down.
    regular_ = Find(kRegularFile, dirs);
    try {
        bold_ = Find(kBoldFile, dirs);
    } catch (const std::runtime_error&) {
        bold_ = regular_;  // bold is a nicety
    }
    if (TTF_Init() != 0) throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
    ttfStarted_ = true;
}

// The renderer must still exist here, as the textures belong to it, and the fonts must be closed
// before TTF_Quit.
FontCache::~FontCache() {
    for (auto& [key, cached] : texts_) {
        if (cached.picture.texture) SDL_DestroyTexture(cached.picture.texture);
    }
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    if (ttfStarted_) TTF_Quit();
}

TTF_Font* FontCache::Font(int pixelSize, bool bold) {
    // Clamping before the lookup makes sizes 2 and 4 share one font. The cache owns the font and
    // keeps it open until it is destroyed.
    pixelSize = std::clamp(pixelSize, 4, 512);
    auto key = std::make_pair(pixelSize, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const std::filesystem::path& file = bold ? bold_ : regular_;
    TTF_Font* font = TTF_OpenFont(file.string().c_str(), pixelSize);
    if (!font) throw std::runtime_error("cannot open font " + file.string() + ": " + TTF_GetError());
    fonts_.emplace(key, font);
    return font;
}

int FontCache::LineSkip(int pixelSize, bool bold) {
    return TTF_FontLineSkip(Font(pixelSize, bold));
}

std::pair<int, int> FontCache::Measure(const std::string& text, int pixelSize, bool bold) {
    TTF_Font* font = Font(pixelSize, bold);
    int w = 0, h = 0;
    // Empty or unmeasurable text has no width but still the font's height, so a blank line keeps
    // its place in a layout.
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return {0, TTF_FontHeight(font)};
    return {w, h};
}

FontCache::TextPicture FontCache::Text(const std::string& text, int pixelSize, bool bold) {
    if (text.empty()) return {};
    pixelSize = std::clamp(pixelSize, 4, 512);
    // The zero edge marks plain text. OutlinedText only builds keys with an edge of at least 1, so
    // the two kinds cannot collide.
    TextKey key{text, pixelSize, bold, 0, 0, 0};
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.picture;
    }
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended(Font(pixelSize, bold), text.c_str(), SDL_Color{255, 255, 255, 255});
    // A failure is not stored, so the same text is tried, and logged, again on the next call.
    if (!surface) {
        Log::Warning("Cannot draw text \"{0}\": {1}", text, TTF_GetError());
        return {};
    }
    return Make(std::move(key), surface);
}

FontCache::TextPicture FontCache::OutlinedText(const std::string& text, int pixelSize, bool bold, int edge,
                                               SDL_Color fill, SDL_Color outline) {
    if (text.empty()) return {};
    if (edge <= 0) return Text(text, pixelSize, bold);
    pixelSize = std::clamp(pixelSize, 4, 512);
    edge = std::min(edge, 64);
    // Red, green, blue, alpha from the top byte down: {255, 128, 0, 255} becomes 0xFF8000FF.
    auto pack = [](SDL_Color c) {
        return (std::uint32_t(c.r) << 24) | (std::uint32_t(c.g) << 16) | (std::uint32_t(c.b) << 8) | c.a;
    };
    // The fill is drawn opaque below, so its alpha is left out of the key and fills differing only
    // in alpha share a picture. The outline's alpha is baked in and must stay.
    TextKey key{text, pixelSize, bold, edge, pack(fill) | 0xFF, pack(outline)};
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.picture;
    }
    SDL_Surface* glyphs =
        TTF_RenderUTF8_Blended(Font(pixelSize, bold), text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) {
        Log::Warning("Cannot draw text \"{0}\": {1}", text, TTF_GetError());
        return {};
    }
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, glyphs->w + 2 * edge, glyphs->h + 2 * edge, 32,
                                                          SDL_PIXELFORMAT_ARGB8888);
    if (!picture) {
        SDL_FreeSurface(glyphs);
        Log::Warning("Cannot make a picture for text \"{0}\": {1}", text, SDL_GetError());
        return {};
    }
    // Fully transparent, yet in the outline's colour: blending the soft glyph edges mixes with
    // this colour, and black would darken them.
    SDL_FillRect(picture, nullptr, SDL_MapRGBA(picture->format, outline.r, outline.g, outline.b, 0));
    SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
    // The edge: the glyphs in the outline colour shifted eight ways around, then the glyphs.
    SDL_SetSurfaceColorMod(glyphs, outline.r, outline.g, outline.b);
    SDL_SetSurfaceAlphaMod(glyphs, outline.a);
    for (int k = 0; k < 8; ++k) {
        const float angle = 6.2831853f * float(k) / 8.0f;
        // With edge 2 and k = 1, 2 * cos(45°) = 1.41 rounds to 1, so the copy lands at (3, 3), one
        // pixel right and down of the centred glyphs at (2, 2).
        SDL_Rect at{edge + int(std::lround(std::cos(angle) * edge)),
                    edge + int(std::lround(std::sin(angle) * edge)), glyphs->w, glyphs->h};
        SDL_BlitSurface(glyphs, nullptr, picture, &at);
    }
    SDL_SetSurfaceColorMod(glyphs, fill.r, fill.g, fill.b);
    SDL_SetSurfaceAlphaMod(glyphs, 255);
    SDL_Rect at{edge, edge, glyphs->w, glyphs->h};
    SDL_BlitSurface(glyphs, nullptr, picture, &at);
    SDL_FreeSurface(glyphs);
    return Make(std::move(key), picture);
}

// Takes ownership of the surface and frees it whether or not the texture can be made. Callers come
// here only after a failed lookup, so the key is new to the map.
FontCache::TextPicture FontCache::Make(TextKey key, SDL_Surface* surface) {
    TextPicture picture;
    picture.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    picture.width = surface->w;
    picture.height = surface->h;
    SDL_FreeSurface(surface);
    if (!picture.texture) {
        Log::Warning("Cannot make a texture for text \"{0}\": {1}", std::get<0>(key), SDL_GetError());
        return {};
    }
    SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
    texts_.emplace(std::move(key), CachedText{picture, frame_});
    return picture;
}

void FontCache::EndFrame() {
    // Counting first gives pictures used in the frame just ended an idle of 1, which the crowded
    // test below spares.
    ++frame_;
    // Decided once before the loop, so a crowded pass drops all the idle pictures instead of
    // stopping at the limit.
    bool crowded = texts_.size() > kMaxTexts;
    for (auto it = texts_.begin(); it != texts_.end();) {
        unsigned long long idle = frame_ - it->second.lastUsed;
        if (idle > kKeepFrames || (crowded && idle > 1)) {
            if (it->second.picture.texture) SDL_DestroyTexture(it->second.picture.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace kestrel
