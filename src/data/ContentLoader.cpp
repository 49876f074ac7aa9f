/*
 * Turns a path relative to the content directory into text or parsed JSON, reporting unreadable
 * files and bad syntax alike as ContentError with that path in front.
 */
#include "data/ContentLoader.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kestrel {

ContentLoader::ContentLoader(std::filesystem::path contentDir) : dir_(std::move(contentDir)) {}

std::filesystem::path ContentLoader::DefaultDir() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("KESTREL_CONTENT_DIR"); env && *env) return env;
    return "content";
}

std::string ContentLoader::ReadText(const std::string& relativePath) const {
    // Binary mode keeps the bytes as stored, without newline translation.
    std::ifstream in(dir_ / relativePath, std::ios::binary);
    if (!in) throw ContentError(relativePath + ": cannot open " + (dir_ / relativePath).string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

nlohmann::json ContentLoader::ReadJson(const std::string& relativePath) const {
    std::string text = ReadText(relativePath);
    try {
        return json::Parse(text);
    } catch (const json::JsonError& e) {
        throw ContentError(relativePath + ": " + e.what());
    }
}

}  // namespace kestrel
