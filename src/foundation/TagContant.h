#pragma once
// Object tags the colliders carry.
namespace kestrel {

struct TagContant {
    static constexpr const char* PLAYER = "Player";
    static constexpr const char* ITEM_ON_MAP = "ItemOnMap";
    // Walls, buildings and other solid scenery.
    static constexpr const char* STATIC_OBJECT = "StaticObject";
    // Bullets, explosions and skill effects that hurt on contact.
    static constexpr const char* DEAL_DAMAGE = "DealDamage";
    // Bushes.
    static constexpr const char* GRASS = "Grass";
};

}  // namespace kestrel
