/*
 * Turns a script's text into numbered action lines and keeps the registry of handlers that those
 * lines are checked against. Parse only judges the form of an action's name; Check then tells
 * whether the name is known, so a caller can reject a script before running any of it. Once and
 * IntArg help handlers to answer a single time and to read bounded numbers.
 */
#include "flow/PlayScript.h"

#include <cctype>
#include <charconv>
#include <sstream>

namespace kestrel {

std::vector<PlayScriptLine> PlayScript::Parse(std::string_view text, std::string& error) {
    std::vector<PlayScriptLine> lines;
    error.clear();
    std::istringstream in{std::string(text)};
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        // getline leaves the carriage return of a CRLF file on the line, and it would end up in
        // the line's text.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::istringstream words(raw);
        PlayScriptLine line;
        line.line = number;
        if (!(words >> line.action) || line.action[0] == '#') continue;
        for (std::string word; words >> word;) line.args.push_back(word);
        // An action was read, so the line has a character that is not blank and both searches
        // succeed.
        const auto first = raw.find_first_not_of(" \t");
        const auto last = raw.find_last_not_of(" \t");
        line.text = raw.substr(first, last - first + 1);
        // The unsigned type matters: isalnum is undefined for negative values, which bytes above
        // 127 can give as plain char.
        for (unsigned char c : line.action) {
            if (!(std::isalnum(c) || c == '-' || c == '_')) {
                error = "line " + std::to_string(number) + ": \"" + line.action + "\" is not an action name";
                return {};
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

bool ScriptActions::IsSessionAction(const std::string& name) {
    return name == "battle" || name == "wait";
}

void ScriptActions::Add(std::string name, std::string usage, Handler handler) {
    // The name is copied into the entry first, because the next line moves it into the key.
    Entry entry{name, std::move(usage), std::move(handler)};
    entries_[std::move(name)] = std::move(entry);
}

const ScriptActions::Entry* ScriptActions::Find(const std::string& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> ScriptActions::Usages() const {
    std::vector<std::string> usages{"battle", "wait SECONDS"};
    for (const auto& [name, entry] : entries_) usages.push_back(entry.usage.empty() ? name : entry.usage);
    return usages;
}

bool ScriptActions::Check(const std::vector<PlayScriptLine>& lines, std::string& error) const {
    for (const PlayScriptLine& line : lines) {
        if (IsSessionAction(line.action) || Find(line.action)) continue;
        error = "line " + std::to_string(line.line) + ": unknown action \"" + line.action + "\"";
        return false;
    }
    return true;
}

ScriptActions::Reply ScriptActions::Once(Reply reply) {
    // Copies of a std::function copy its captures, so the flag sits behind a shared pointer: an
    // answer through one copy silences the others.
    auto answered = std::make_shared<bool>(false);
    return [reply = std::move(reply), answered](bool ok, nlohmann::json answer) {
        if (*answered) return;
        *answered = true;
        if (reply) reply(ok, std::move(answer));
    };
}

bool ScriptActions::IntArg(const std::vector<std::string>& args, std::size_t i, int low, int high, int& out) {
    if (i >= args.size()) return false;
    const std::string& text = args[i];
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be used up: "12x" parses as 12 but stops at the x and is refused. On
    // failure out keeps its old value.
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
    out = value;
    return true;
}

}  // namespace kestrel
