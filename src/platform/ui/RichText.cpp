/*
 * Splits label text into coloured runs in one pass, with a stack of open colours and a buffer of
 * text not yet in a run. A recognised tag closes off the buffer and then pushes or pops a colour;
 * other text goes into the buffer, with the two entities decoded. Stripping reuses the parser, and
 * escaping rewrites the characters that could start a tag or an entity.
 */
#include "platform/ui/RichText.h"

#include <cctype>
#include <optional>

namespace kestrel {

namespace {

// The prefix must be in lower case, since only the text is lowered. `at` must not exceed the
// text's size, or the unsigned subtraction wraps.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
    if (text.size() - at < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i]) return false;
    }
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "<color=#RRGGBB>" or "<color=#RRGGBBAA>" at `at`: the colour and the tag's length.
std::optional<Color> MatchOpen(std::string_view text, std::size_t at, std::size_t& length) {
    constexpr std::string_view kOpen = "<color=#";
    if (!StartsWithNoCase(text, at, kOpen)) return std::nullopt;
    std::size_t digits = 0;
    std::size_t i = at + kOpen.size();
    while (i + digits < text.size() && HexValue(text[i + digits]) >= 0) ++digits;
    // Another digit count, a wrong character or a text that ends before '>' is no tag, and length
    // stays unset.
    if ((digits != 6 && digits != 8) || i + digits >= text.size() || text[i + digits] != '>')
        return std::nullopt;
    // Channel k is digit pair k: "80" gives 8 * 16 + 0 = 128, about 0.502.
    auto channel = [&](std::size_t k) {
        return float(HexValue(text[i + 2 * k]) * 16 + HexValue(text[i + 2 * k + 1])) / 255.0f;
    };
    length = kOpen.size() + digits + 1;
    return Color(channel(0), channel(1), channel(2), digits == 8 ? channel(3) : 1.0f);
}

constexpr std::string_view kClose = "</color>";
constexpr std::string_view kLt = "&lt;";
constexpr std::string_view kAmp = "&amp;";

}  // namespace

std::vector<TextRun> RichText::Parse(std::string_view text, Color baseColor) {
    std::vector<TextRun> runs;
    std::vector<Color> open;
    std::string pending;
    // Must run before the stack changes, because the buffered text belongs to the colour that was
    // open while it was read.
    auto flush = [&] {
        if (pending.empty()) return;
        TextRun run;
        run.tagged = !open.empty();
        run.color = run.tagged ? open.back().WithAlpha(open.back().a * baseColor.a) : baseColor;
        if (!runs.empty() && runs.back().tagged == run.tagged && runs.back().color == run.color) {
            runs.back().text += pending;
        } else {
            run.text = std::move(pending);
            runs.push_back(std::move(run));
        }
        // A moved-from string has no specified content, so it is cleared before reuse.
        pending.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            std::size_t length = 0;
            if (auto color = MatchOpen(text, i, length)) {
                flush();
                open.push_back(*color);
                i += length;
                continue;
            }
            // With no colour open, the closing tag falls through and is copied as text.
            if (!open.empty() && StartsWithNoCase(text, i, kClose)) {
                flush();
                open.pop_back();
                i += kClose.size();
                continue;
            }
        }
        if (text[i] == '&') {
            if (text.substr(i, kLt.size()) == kLt) {
                // The decoded character goes straight to the buffer and is not looked at again, so
                // "&lt;color=#FF0000>" cannot open a tag.
                pending += '<';
                i += kLt.size();
                continue;
            }
            if (text.substr(i, kAmp.size()) == kAmp) {
                pending += '&';
                i += kAmp.size();
                continue;
            }
        }
        pending += text[i++];
    }
    flush();
    return runs;
}

std::string RichText::StripTags(std::string_view text) {
    std::string out;
    // The colour does not matter here. Entities come out decoded, as in Parse.
    for (const TextRun& run : Parse(text, Color::White())) out += run.text;
    return out;
}

std::string RichText::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<')
            out += kLt;
        else if (c == '&')
            out += kAmp;
        else
            out += c;
    }
    return out;
}

}  // namespace kestrel
