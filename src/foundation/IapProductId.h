#pragma once
// The store's gem packs.
// Values and member names are part of the wire and storage format: never renumber.
#include "foundation/EnumNames.h"

#include <cstdint>

namespace kestrel {

enum class IapProductId : std::int32_t {
    none = 0,
    gem_34 = 1,
    gem_200 = 2,
    gem_1000 = 3,
    gem_2600 = 4
};

template <>
struct EnumInfo<IapProductId> {
    static constexpr std::string_view typeName = "IapProductId";
    static constexpr EnumMembers<IapProductId, 5> members{{
        {IapProductId::none, "none"},
        {IapProductId::gem_34, "gem_34"},
        {IapProductId::gem_200, "gem_200"},
        {IapProductId::gem_1000, "gem_1000"},
        {IapProductId::gem_2600, "gem_2600"}
    }};
};

KESTREL_ENUM_JSON(IapProductId)

}  // namespace kestrel
