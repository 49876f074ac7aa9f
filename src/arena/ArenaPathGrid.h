#pragma once
// The bots' path-finding grid over the arena: square nodes of 1 m centred on the origin,
// a node blocked where scenery of the given layers overlaps it (triggers do not block).
#include <glm/vec3.hpp>

namespace kestrel {

class GridGraph;
class Scene;
class World;

class ArenaPathGrid {
public:
    static constexpr int kBattleNodes = 140;

    // A new grid of nodes x nodes over colliders of `layerMask`, scanned.
    static GridGraph& Create(World& world, int nodes, int layerMask);
    // The battle's grid (kBattleNodes, static objects and houses block) when loading is
    // complete, or a rescan of the grid already there.
    static GridGraph& BuildOrRescan(World& world);
    // Builds the battle's grid when the conductor of `scene` completes loading.
    static void BuildWhenLoaded(Scene& scene);
};

}  // namespace kestrel
