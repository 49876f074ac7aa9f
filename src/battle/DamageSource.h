#pragma once
// Where a hit came from, and so what a death came from: the character that dealt it and with
// what (a weapon, which one; the hero's own skill), or the zone, or a leaver (a character
// ranked out because its client went, or that died there before it was handed over). The
// victim's owner reports it with the death; the master's announcement carries it to everyone.
#include "foundation/CommonSkillType.h"

#include <cstdint>

namespace kestrel {

// Values travel in the death report and announcement (events 108 and 106): never renumber.
enum class DeathCause : std::uint8_t {
    none = 0,  // not known (a report of a client that sends no cause)
    weapon = 1,
    skill = 2,
    zone = 3,
    leaver = 4,
};

// "weapon", "skill", "zone", "leaver"; null for none or an unknown value.
constexpr const char* DeathCauseName(DeathCause cause) {
    switch (cause) {
        case DeathCause::weapon:
            return "weapon";
        case DeathCause::skill:
            return "skill";
        case DeathCause::zone:
            return "zone";
        case DeathCause::leaver:
            return "leaver";
        case DeathCause::none:
            break;
    }
    return nullptr;
}

// A cause read from the wire: nothing past leaver is known.
constexpr bool IsKnownCause(std::uint8_t value) {
    return value <= static_cast<std::uint8_t>(DeathCause::leaver);
}

struct DamageSource {
    std::int16_t dealerId = 0;  // the character that dealt it; 0 for the zone or a leaver
    DeathCause cause = DeathCause::none;
    // With cause weapon, which weapon; default_skill otherwise.
    CommonSkillType weapon = CommonSkillType::default_skill;

    static constexpr DamageSource Weapon(std::int16_t dealer, CommonSkillType type) {
        return {dealer, DeathCause::weapon, type};
    }
    static constexpr DamageSource Skill(std::int16_t dealer) {
        return {dealer, DeathCause::skill, CommonSkillType::default_skill};
    }
    static constexpr DamageSource Zone() { return {0, DeathCause::zone, CommonSkillType::default_skill}; }
    static constexpr DamageSource Leaver() { return {0, DeathCause::leaver, CommonSkillType::default_skill}; }

    bool operator==(const DamageSource&) const = default;
};

}  // namespace kestrel
