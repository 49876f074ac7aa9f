#pragma once
// Reads content tables (content/*.json) into records, reporting the file and field of any error.
#include "data/ContentError.h"
#include "platform/base/Json.h"

#include <filesystem>
#include <string>

namespace kestrel {

class ContentLoader {
public:
    explicit ContentLoader(std::filesystem::path contentDir);

    // The directory named by KESTREL_CONTENT_DIR, else ./content.
    static std::filesystem::path DefaultDir();

    const std::filesystem::path& dir() const { return dir_; }

    // Text of a file below the content directory; throws ContentError when it cannot be read.
    std::string ReadText(const std::string& relativePath) const;
    nlohmann::json ReadJson(const std::string& relativePath) const;

    template <class T>
    T Load(const std::string& relativePath) const {
        nlohmann::json j = ReadJson(relativePath);
        try {
            return json::FromJson<T>(j);
        } catch (const json::JsonError& e) {
            throw ContentError(relativePath + ": " + e.what());
        }
    }

private:
    std::filesystem::path dir_;
};

}  // namespace kestrel
