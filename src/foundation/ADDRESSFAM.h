#pragma once
// Address family asked of the local-address lookup.
// Values and member names are part of the wire and storage format: never renumber.
#include "foundation/EnumNames.h"

#include <cstdint>

namespace kestrel {

enum class ADDRESSFAM : std::int32_t {
    IPv4 = 0,
    IPv6 = 1
};

template <>
struct EnumInfo<ADDRESSFAM> {
    static constexpr std::string_view typeName = "ADDRESSFAM";
    static constexpr EnumMembers<ADDRESSFAM, 2> members{{
        {ADDRESSFAM::IPv4, "IPv4"},
        {ADDRESSFAM::IPv6, "IPv6"}
    }};
};

KESTREL_ENUM_JSON(ADDRESSFAM)

}  // namespace kestrel
