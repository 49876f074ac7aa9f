#pragma once
// Who plays a character: hero, hero level (selects the weapon records) and display name.
// Humans publish it as player properties; bots get it from the spawner.
#include "foundation/HeroType.h"

#include <cstdint>
#include <string>

namespace kestrel {

struct UserInfoInGame {
    std::uint8_t heroUsing = 0;  // a HeroType
    std::uint8_t heroLevel = 0;
    std::string displayName;

    HeroType hero() const { return static_cast<HeroType>(heroUsing); }
    void Clear() { *this = UserInfoInGame{}; }
    bool operator==(const UserInfoInGame&) const = default;
};

}  // namespace kestrel
