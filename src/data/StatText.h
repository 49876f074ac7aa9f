#pragma once
// Number texts of the stat tables and the numeric conversion of stat queries.
#include "platform/base/NumberFormat.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace kestrel {

class StatText {
public:
    // The default number-to-text form: the shortest text that reads back as the same value
    // ("120", "2.5", "0.35"), in invariant form.
    static std::string Default(float value);
    static std::string Default(std::int64_t value);
    static std::string Default(std::int32_t value) { return Default(static_cast<std::int64_t>(value)); }

    // A stat figure (held as double) in the type asked for: integers round half to even.
    template <class T>
    static T Convert(double value) {
        if constexpr (std::is_integral_v<T>) {
            return static_cast<T>(RoundHalfToEvenInt64(value));
        } else {
            return static_cast<T>(value);
        }
    }
};

}  // namespace kestrel
