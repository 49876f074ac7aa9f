#pragma once
// The lobby actions a headless session runs in order (kestrel-headless play --script FILE).
//
// A script is text, one action per line: the action's name and its arguments separated by
// blanks ("open-box 0 gems", "start-countdown 1", "battle", "wait 90"); blank lines and lines
// starting with '#' are skipped. The names are looked up in a ScriptActions registry, filled by
// the program from the lobby libraries (each registers its own actions); "battle" and "wait" are
// the session's own (HeadlessPlay plays the battle and idles the lobby).
//
// A handler works on the world's screens and managers as a player's finger would and answers
// once, asynchronously, through the reply it is given: ok with the backend's answer, or not ok
// (a refusal, a bad argument) with an answer saying why. A refused action does not end the
// session.
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class World;

struct PlayScriptLine {
    int line = 0;      // 1-based line in the file
    std::string text;  // the line as written, without surrounding blanks
    std::string action;
    std::vector<std::string> args;
};

class PlayScript {
public:
    // The actions of a script's text; an empty list with `error` set ("line 3: ...") when a
    // line cannot be read.
    static std::vector<PlayScriptLine> Parse(std::string_view text, std::string& error);
};

class ScriptActions {
public:
    // Answers an action once: ok, and what the backend (or the session) answered.
    using Reply = std::function<void(bool ok, nlohmann::json answer)>;
    using Handler = std::function<void(World& world, const std::vector<std::string>& args, Reply reply)>;
    struct Entry {
        std::string name;
        std::string usage;  // "open-box SLOT [gems]"
        Handler handler;
    };

    // The session's own actions ("battle", "wait"); HeadlessPlay runs them itself.
    static bool IsSessionAction(const std::string& name);

    // A later registration of the same name replaces the earlier one.
    void Add(std::string name, std::string usage, Handler handler);
    const Entry* Find(const std::string& name) const;
    std::vector<std::string> Usages() const;
    // Every action of `lines` is known (registered or the session's own); else false with
    // `error` naming the first line that is not.
    bool Check(const std::vector<PlayScriptLine>& lines, std::string& error) const;

    // Small helpers for handlers.
    static Reply Once(Reply reply);  // later calls of the returned reply do nothing
    static nlohmann::json Error(std::string text) { return nlohmann::json{{"error", std::move(text)}}; }
    // Argument i as an integer in [low, high]; false when it is missing or is not one.
    static bool IntArg(const std::vector<std::string>& args, std::size_t i, int low, int high, int& out);

private:
    std::map<std::string, Entry> entries_;
};

}  // namespace kestrel
