#pragma once
// A numbered death announced by the master to everyone (event 106): an array of the killer's
// and the dier's player ids (int16) and the dier's rank (byte), then the cause (byte,
// DeathCause) and the weapon (byte, CommonSkillType). An announcement of three (sent before
// the cause travelled) still reads, with cause none.
#include "battle/DamageSource.h"
#include "platform/net/Value.h"

#include <cstdint>

namespace kestrel {

struct NetDeathNotice {
    std::int16_t killerId = 0, dierId = 0;
    std::uint8_t rank = 0;
    DeathCause cause = DeathCause::none;
    CommonSkillType weapon = CommonSkillType::default_skill;

    static NetDeathNotice Of(const DamageSource& source, std::int16_t dierId, std::uint8_t rank) {
        return {source.dealerId, dierId, rank, source.cause, source.weapon};
    }
    DamageSource Source() const { return {killerId, cause, weapon}; }

    Value Encode() const;
    // False, leaving `out` alone, for anything but an array of three or five of those types
    // (a cause or weapon out of range is refused too).
    static bool Decode(const Value& content, NetDeathNotice& out);
    bool operator==(const NetDeathNotice&) const = default;
};

}  // namespace kestrel
