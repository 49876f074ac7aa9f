#pragma once
// The DejaVu fonts at the pixel sizes asked for, and text pictures made with them. Text is
// rendered white once per (text, size, weight) and tinted when drawn, so colour changes and
// fades cost nothing; pictures not used for a while are dropped at EndFrame.
//
// The fonts are looked for in $KESTREL_FONT_DIR, then in the usual system folders; construction
// throws std::runtime_error naming the folders searched when DejaVuSans.ttf is in none of them.
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <cstdint>

struct SDL_Color;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace kestrel {

class FontCache {
public:
    static constexpr const char* kRegularFile = "DejaVuSans.ttf";
    static constexpr const char* kBoldFile = "DejaVuSans-Bold.ttf";

    // An empty directory searches the default places.
    explicit FontCache(SDL_Renderer* renderer, const std::filesystem::path& fontDirectory = {});
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    static std::vector<std::filesystem::path> SearchDirectories();
    // The first directory holding `fileName`; throws std::runtime_error listing them otherwise.
    static std::filesystem::path Find(const std::string& fileName,
                                      const std::vector<std::filesystem::path>& dirs);

    const std::filesystem::path& regularPath() const { return regular_; }

    // Sizes are clamped to 4..512 pixels.
    TTF_Font* Font(int pixelSize, bool bold);
    int LineSkip(int pixelSize, bool bold);

    struct TextPicture {
        SDL_Texture* texture = nullptr;  // white text; null for empty text
        int width = 0;
        int height = 0;
    };
    // Valid until the EndFrame after the last frame that asked for it.
    TextPicture Text(const std::string& text, int pixelSize, bool bold);
    // The text in `fill` with an edge `edge` pixels wide in `outline` around it, made into one
    // picture once (eight shifted copies of the glyphs under them) instead of nine draws per
    // frame. The picture is `2 * edge` larger than the plain text's each way; draw it `edge`
    // up and left of where the plain text goes, with white colour and the text's alpha.
    TextPicture OutlinedText(const std::string& text, int pixelSize, bool bold, int edge, SDL_Color fill,
                             SDL_Color outline);
    // Width and height in pixels without making a picture.
    std::pair<int, int> Measure(const std::string& text, int pixelSize, bool bold);

    void EndFrame();
    std::size_t cachedTexts() const { return texts_.size(); }

private:
    struct CachedText {
        TextPicture picture;
        unsigned long long lastUsed = 0;
    };
    // Text, size, weight, and for an outlined picture its edge and the two colours (0 plain).
    using TextKey = std::tuple<std::string, int, bool, int, std::uint32_t, std::uint32_t>;
    TextPicture Make(TextKey key, SDL_Surface* surface);

    SDL_Renderer* renderer_;
    std::filesystem::path regular_;
    std::filesystem::path bold_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::map<TextKey, CachedText> texts_;
    unsigned long long frame_ = 0;
    bool ttfStarted_ = false;
};

}  // namespace kestrel
