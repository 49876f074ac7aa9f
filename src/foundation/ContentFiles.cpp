/*
 * Finds the content folder, parses a file from it and checks the member names of the parsed
 * object. Failures leave as ContentError carrying the file and, where known, the member path, so
 * callers need only one error type. The two member checks look at one object level per call; `at`
 * is the path of that object, empty for the document root.
 */
#include "foundation/ContentFiles.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kestrel {

std::filesystem::path ContentFiles::ResolveDir(const std::optional<std::string>& flag) {
    // An empty flag counts as not given and falls through to the environment, where an empty
    // variable falls through in turn.
    if (flag && !flag->empty()) return *flag;
    if (const char* env = std::getenv("KESTREL_CONTENT_DIR"); env && *env) return env;
    return std::filesystem::path(KESTREL_SOURCE_DIR) / "content";
}

nlohmann::json ContentFiles::ReadJson(const std::filesystem::path& dir, const std::string& file) {
    std::filesystem::path path = dir / file;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ContentError(file, "", "cannot open " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return json::Parse(text.str());
    } catch (const json::JsonError& e) {
        // JsonError knows only the position inside the document, so the file name is added here.
        throw ContentError(file, e.path(), e.detail());
    }
}

void ContentFiles::RejectUnknownMembers(const nlohmann::json& document, const nlohmann::json& known,
                                        const std::string& file, const std::string& at) {
    if (!document.is_object()) return;  // the record mapping reports the wrong type
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (!known.contains(it.key())) {
            // With `at` "botsArray[2]" and key "foo" the reported field is "botsArray[2].foo".
            throw ContentError(file, at.empty() ? it.key() : at + "." + it.key(), "unknown member");
        }
    }
}

void ContentFiles::RequireMembers(const nlohmann::json& document, std::initializer_list<const char*> names,
                                  const std::string& file, const std::string& at) {
    for (const char* name : names) {
        // The order matters: indexing a const json by an absent key is undefined, so contains()
        // must come first. An explicit null counts as missing.
        if (!document.is_object() || !document.contains(name) || document[name].is_null()) {
            throw ContentError(file, at.empty() ? std::string(name) : at + "." + name, "missing value");
        }
    }
}

}  // namespace kestrel
