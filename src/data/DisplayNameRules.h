#pragma once
#include <string>
#include <string_view>

namespace kestrel {

// The account-name check of the naming screen; the server applies the same rules. Around
// spaces are dropped; what is left must be 3 to 20 characters, a letter first, then letters,
// digits, '-' or '_' only (so no markup or spaces can reach a drawn name).
class DisplayNameRules {
public:
    // The message for a name that fails, or an empty text when the name is acceptable.
    static std::string Check(std::string_view name);
    static bool IsValid(std::string_view name) { return Check(name).empty(); }
    // The name as it is stored: without the spaces around it.
    static std::string Normalize(std::string_view name);
};

}  // namespace kestrel
