/*
 * Caption text held as compile-time C strings, with no storage per object and nothing to
 * construct. The mixed case is part of each value, as in "Cooldown" beside "RADIUS". Compare by
 * content, since == on two const char pointers compares addresses.
 */
#pragma once
// Captions of the stat rows in the hero screen.
namespace kestrel {

struct StatParam {
    static constexpr const char* NAME = "NAME";
    static constexpr const char* DESCRIPTION = "DESCRIPTION";
    static constexpr const char* COOLDOWN = "Cooldown";
    static constexpr const char* RANGE = "Range";
    static constexpr const char* DAMAGE = "Damage";
    static constexpr const char* RADIUS = "RADIUS";
    static constexpr const char* SPREAD_ANGLE = "SPREAD ANGLE";
    static constexpr const char* HEALTH = "Health";
    static constexpr const char* SPEED = "Speed";
    static constexpr const char* DURATION = "DURATION";
    static constexpr const char* SKILL = "SKILL";
    static constexpr const char* BOMB = "BOMB";
    static constexpr const char* LONGGUN = "LONGGUN";
    static constexpr const char* SHORTGUN = "SHORTGUN";
};

}  // namespace kestrel
