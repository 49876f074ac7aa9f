#pragma once
// A sprite reference: a text key that the renderer resolves to an image. Empty means none.
#include "platform/base/Json.h"

#include <string>

namespace kestrel {

struct Sprite {
    std::string key;

    explicit operator bool() const { return !key.empty(); }
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

// Written in content as the bare key: "ui/button_common".
inline void to_json(nlohmann::json& j, const Sprite& s) { j = s.key; }
inline void from_json(const nlohmann::json& j, Sprite& s) {
    if (!j.is_string()) throw json::JsonError("", std::string("sprite must be a text key, but is ") + j.type_name());
    s.key = j.get<std::string>();
}

}  // namespace kestrel
