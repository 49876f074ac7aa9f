#pragma once
// Physics layer names used in masks (resolve with Layers::NameToLayer / Layers::Mask).
namespace kestrel {

struct LayerNames {
    // Obstacles of the path-finding grid.
    static constexpr const char* STATIC_OBJECT = "StaticObject";
    static constexpr const char* HOUSE = "House";
    // Targets of sphere and box casts.
    static constexpr const char* PLAYER = "Player";
    // Item searches.
    static constexpr const char* ITEM_ON_MAP = "ItemOnMap";
};

}  // namespace kestrel
