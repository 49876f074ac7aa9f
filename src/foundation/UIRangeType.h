#pragma once
// How an aimed skill shows its range on screen.
// Values and member names are part of the wire and storage format: never renumber.
#include "foundation/EnumNames.h"

#include <cstdint>

namespace kestrel {

enum class UIRangeType : std::uint8_t {
    none = 0,
    direct = 1,
    point = 2,
    angle = 3
};

template <>
struct EnumInfo<UIRangeType> {
    static constexpr std::string_view typeName = "UIRangeType";
    static constexpr EnumMembers<UIRangeType, 4> members{{
        {UIRangeType::none, "none"},
        {UIRangeType::direct, "direct"},
        {UIRangeType::point, "point"},
        {UIRangeType::angle, "angle"}
    }};
};

KESTREL_ENUM_JSON(UIRangeType)

}  // namespace kestrel
