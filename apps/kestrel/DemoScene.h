#pragma once
// The picture `kestrel` shows until it runs battles: a city corner built from the scene visuals
// (ground, roads, houses with roofs, one opened, bushes, heroes, an item with its ring, the
// zone's edge) seen from the battle's 45-degree camera, and a small UI.
namespace kestrel {

class World;

class DemoScene {
public:
    static void Build(World& world);
};

}  // namespace kestrel
