#pragma once
// Colour tags in label text: <color=#RRGGBB> and <color=#RRGGBBAA> ... </color>, nestable
// (the closing tag returns to the enclosing colour; an unclosed tag colours to the end).
// Anything that is not such a tag, including a malformed tag or a stray </color>, stays in the
// text as it is written. Tag names and hex digits are case-insensitive. "&lt;" reads as '<' and
// "&amp;" as '&', so Escape can make any text (a player's name) draw exactly as typed.
#include "platform/ui/TextRun.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class RichText {
public:
    // Runs in order, empty ones left out, neighbours of one colour merged. Untagged text takes
    // `baseColor`; tagged text takes the tag's colour with its alpha times baseColor's alpha.
    static std::vector<TextRun> Parse(std::string_view text, Color baseColor);
    // The text without its colour tags.
    static std::string StripTags(std::string_view text);
    // `text` written so that Parse gives it back unchanged as one untagged run: every '&' becomes
    // "&amp;" and every '<' "&lt;". Use it on anything a player typed before it goes into a label.
    static std::string Escape(std::string_view text);
};

}  // namespace kestrel
