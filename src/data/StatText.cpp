/*
 * Formats stat numbers with fmt's locale-independent default, after folding negative zero into
 * plain zero.
 */
#include "data/StatText.h"

#include <fmt/format.h>

namespace kestrel {

std::string StatText::Default(float value) {
    if (value == 0.0f) return "0";  // no "-0"
    return fmt::format("{}", value);
}

std::string StatText::Default(std::int64_t value) { return fmt::format("{}", value); }

}  // namespace kestrel
