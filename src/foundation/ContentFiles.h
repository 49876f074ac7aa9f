#pragma once
// Reading authored content tables: where they live, parsing, and errors that name file and field.
#include "foundation/ContentError.h"
#include "platform/base/Json.h"

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

namespace kestrel {

class ContentFiles {
public:
    // The content folder: the --content flag when given, else $KESTREL_CONTENT_DIR,
    // else the source tree's content/ folder.
    static std::filesystem::path ResolveDir(const std::optional<std::string>& flag = std::nullopt);

    // Parses `dir/file`; a missing file or a syntax error is a ContentError for that file.
    static nlohmann::json ReadJson(const std::filesystem::path& dir, const std::string& file);

    // Maps a parsed document onto a record; a wrong type is reported with its member path.
    template <class T>
    static T Read(const nlohmann::json& document, const std::string& file) {
        try {
            return json::FromJson<T>(document);
        } catch (const json::JsonError& e) {
            throw ContentError(file, e.path(), e.detail());
        }
    }

    // Every member of `document` must be one that `known` (a default record written
    // to JSON) has: a misspelt key would otherwise be ignored silently.
    static void RejectUnknownMembers(const nlohmann::json& document, const nlohmann::json& known,
                                     const std::string& file, const std::string& at = "");

    // Members that have no value in code and must come from the file.
    static void RequireMembers(const nlohmann::json& document, std::initializer_list<const char*> names,
                               const std::string& file, const std::string& at = "");
};

}  // namespace kestrel
