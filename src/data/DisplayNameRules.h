#pragma once
#include <string>
#include <string_view>

namespace kestrel {

// The account-name check of the naming screen; the server applies the same rules.
class DisplayNameRules {
public:
    // The message for a name that fails, or an empty text when the name is acceptable.
    static std::string Check(std::string_view name);
    static bool IsValid(std::string_view name) { return Check(name).empty(); }
};

}  // namespace kestrel
