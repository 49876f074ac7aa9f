#pragma once
// A death reported to the master by the dier's owner (event 108): an array of the killer's
// and the dier's player ids (int16; killer 0: the zone or a leaver), then the cause (byte,
// DeathCause) and the weapon (byte, CommonSkillType). A report of two (sent before the cause
// travelled) still reads, with cause none.
#include "battle/DamageSource.h"
#include "platform/net/Value.h"

#include <cstdint>

namespace kestrel {

struct NetDeathReport {
    std::int16_t killerId = 0, dierId = 0;
    DeathCause cause = DeathCause::none;
    CommonSkillType weapon = CommonSkillType::default_skill;

    static NetDeathReport Of(const DamageSource& source, std::int16_t dierId) {
        return {source.dealerId, dierId, source.cause, source.weapon};
    }
    DamageSource Source() const { return {killerId, cause, weapon}; }

    Value Encode() const;
    // False, leaving `out` alone, for anything but an array of two or four of those types
    // (a cause or weapon out of range is refused too).
    static bool Decode(const Value& content, NetDeathReport& out);
    bool operator==(const NetDeathReport&) const = default;
};

}  // namespace kestrel
