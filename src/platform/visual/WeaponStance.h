#pragma once
// What a figure holds in front of it.
namespace kestrel {

enum class WeaponStance { None, Bomb, LongGun, Shotgun };

}  // namespace kestrel
