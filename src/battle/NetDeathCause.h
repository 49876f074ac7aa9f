#pragma once
// The cause and weapon bytes that close the death report and announcement.
#include "battle/DamageSource.h"
#include "foundation/EnumNames.h"
#include "platform/net/Value.h"
#include "platform/net/ValueConvert.h"

namespace kestrel::net_death {

inline void Append(Value::Array& items, DeathCause cause, CommonSkillType weapon) {
    items.emplace_back(static_cast<std::uint8_t>(cause));
    items.emplace_back(static_cast<std::uint8_t>(weapon));
}

// Reads items[at] and items[at + 1]; false for anything but two known bytes.
inline bool Read(const Value::Array& items, std::size_t at, DeathCause& cause, CommonSkillType& weapon) {
    std::uint8_t c = 0, w = 0;
    if (items.size() != at + 2 || !FromValue(items[at], c) || !FromValue(items[at + 1], w)) return false;
    auto type = FromValue<CommonSkillType>(w);
    if (!IsKnownCause(c) || !type) return false;
    cause = static_cast<DeathCause>(c);
    weapon = *type;
    return true;
}

}  // namespace kestrel::net_death
