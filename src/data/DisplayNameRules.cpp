/*
 * Checks an entered account name and trims it for storage. Check and Normalize share Trim, so the
 * text that is judged is the text that is kept.
 */
#include "data/DisplayNameRules.h"

#include <cctype>

namespace kestrel {

namespace {
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsNameChar(char c) {
    return IsLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::string_view Trim(std::string_view s) {
    // The cast matters because isspace is undefined for negative values, which non-ASCII bytes are
    // where char is signed.
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// The whole name: a letter, then letters, digits, '-' or '_' only.
bool IsNamePattern(std::string_view s) {
    if (s.empty() || !IsLetter(s.front())) return false;
    for (char c : s)
        if (!IsNameChar(c)) return false;
    return true;
}
// Length in characters of UTF-8 text (continuation bytes are not counted).
std::size_t Length(std::string_view s) {
    std::size_t n = 0;
    // An accented letter stored as C3 A9 counts once: A9 & C0 is 80, so the second byte is
    // skipped.
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

std::string DisplayNameRules::Check(std::string_view name) {
    std::string_view t = Trim(name);
    if (t.empty()) return "Please input your name!";
    if (Length(t) > 20) return "The name is too long.";
    // Length is judged before the pattern, so "1a" is reported as too short, while "1abc" reaches
    // the pattern test and fails there.
    if (Length(t) <= 2) return "The name is too short.";
    if (!IsNamePattern(t)) return "Please input your name.";
    return {};
}

std::string DisplayNameRules::Normalize(std::string_view name) {
    return std::string(Trim(name));
}

}  // namespace kestrel
