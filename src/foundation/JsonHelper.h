#pragma once
// JSON arrays wrapped in an object: {"Items":[...]} (the player-list payload uses it).
#include "platform/base/Json.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class JsonHelper {
public:
    template <class T>
    static std::string ToJson(const std::vector<T>& items, bool prettyPrint = false) {
        nlohmann::json wrapper = nlohmann::json::object();
        wrapper["Items"] = nlohmann::json::array();
        for (const T& item : items) wrapper["Items"].push_back(item);
        return prettyPrint ? wrapper.dump(4) : wrapper.dump();
    }

    // The Items array of `text`; a missing "Items" gives an empty array. Throws
    // json::JsonError (path "Items[i]...") for malformed text or items.
    template <class T>
    static std::vector<T> FromJson(std::string_view text) {
        nlohmann::json wrapper = json::Parse(text);
        json::ExpectObject(wrapper);
        std::vector<T> items;
        json::ReadMember(wrapper, "Items", items);
        return items;
    }
};

}  // namespace kestrel
