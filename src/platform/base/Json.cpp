/*
 * Parses JSON text, turning nlohmann's syntax errors into JsonError with an empty path.
 */
#include "platform/base/Json.h"

namespace kestrel::json {

nlohmann::json Parse(std::string_view text) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        // Drops the bracketed exception name; +2 skips "] ".
        auto pos = what.find("] ");
        throw JsonError("", pos == std::string::npos ? what : what.substr(pos + 2));
    }
}

}  // namespace kestrel::json
