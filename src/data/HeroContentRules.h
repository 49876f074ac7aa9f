#pragma once
// Checks shared by the hero, weapon and skill tables: each failure is a ContentError
// naming the file and the member path.
#include "foundation/ContentError.h"
#include "foundation/ContentFiles.h"

#include <string>

namespace kestrel {

class HeroContentRules {
public:
    static void Require(bool ok, const std::string& file, const std::string& field, const std::string& detail) {
        if (!ok) throw ContentError(file, field, detail);
    }

    // Every member of the object at `at` must be one a default `T` writes.
    template <class T>
    static void KnownMembers(const nlohmann::json& object, const std::string& file, const std::string& at) {
        nlohmann::json known = T{};
        ContentFiles::RejectUnknownMembers(object, known, file, at);
    }

    static std::string Index(const std::string& array, std::size_t i) { return array + "[" + std::to_string(i) + "]"; }
};

}  // namespace kestrel
