#include "data/DisplayNameRules.h"

#include <cctype>

namespace kestrel {

namespace {
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameChar(char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_'; }

std::string_view Trim(std::string_view s) {
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// A letter followed by at least 3 name characters, anywhere in the text.
bool HasNamePattern(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!IsLetter(s[i])) continue;
        std::size_t run = 0;
        while (i + 1 + run < s.size() && IsNameChar(s[i + 1 + run])) ++run;
        if (run >= 3) return true;
    }
    return false;
}
// Length in characters of UTF-8 text (continuation bytes are not counted).
std::size_t Length(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

std::string DisplayNameRules::Check(std::string_view name) {
    std::string_view t = Trim(name);
    if (t.empty()) return "Please input your name!";
    if (Length(t) > 20) return "The name is too long.";
    if (Length(t) <= 2) return "The name is too short.";
    if (!HasNamePattern(t)) return "Please input your name.";
    return {};
}

}  // namespace kestrel
