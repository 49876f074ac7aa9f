/*
 * Turns a GameSceneMap into the objects of a battle scene: border walls, buildings, houses,
 * bushes, start points and item slots, then the spawner and the conductor. Register stores the map
 * in a callback under the scene's name; when the scene manager runs it, BuildBattle calls BuildMap
 * first and adds the two controllers after. Coordinates are on the ground plane with the map
 * centred on the origin, so x runs from -width/2 to width/2 and z likewise with depth. The map is
 * only read, so building again starts from the same data.
 */
#include "battle/GameSceneBuilder.h"

#include "battle/GameManager.h"
#include "battle/HeroesSpawner.h"
#include "battle/LandItemPositions.h"
#include "battle/PlayerPostions.h"
#include "foundation/TagContant.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/realtime/NetworkView.h"

#include <cmath>
#include <utility>

namespace kestrel {

namespace {

constexpr const char* kHouseTag = "House";

// The position is the middle of the box's base, not of its volume: the collider is raised by half
// its height, so y = 0 stands it on the ground. With a parent, position and yaw are relative to
// that parent.
GameObject& Solid(Scene& scene, const std::string& name, glm::vec3 position, glm::vec3 size, float yaw, int layer,
                  const char* tag, Transform* parent = nullptr) {
    GameObject& object = scene.CreateObject(name);
    object.layer = layer;
    object.tag = tag;
    if (parent) object.transform().SetParent(parent, false);
    object.transform().SetLocalPosition(position);
    object.transform().SetEulerAngles({0.0f, yaw, 0.0f});
    object.AddComponent<BoxCollider>(size, glm::vec3(0.0f, size.y / 2, 0.0f));
    return object;
}

// Parts are placed in the root's local space, so moving the root moves the whole house. A door
// value that matches none of the four side names leaves the house closed, with no door trigger.
void BuildHouse(Scene& scene, const GameSceneMap::House& h) {
    GameObject& root = scene.CreateObject(h.name.empty() ? std::string("House") : h.name);
    root.layer = Layers::House;
    root.tag = kHouseTag;
    root.transform().SetPosition({h.x, 0.0f, h.z});
    Transform* parent = &root.transform();
    const float t = GameSceneBuilder::kHouseWallThickness;
    const float hw = h.width / 2, hd = h.depth / 2;

    // A wall along one side, as one piece or two pieces around the door.
    auto wall = [&](const std::string& side, glm::vec3 centre, bool alongX, float length) {
        glm::vec3 size = alongX ? glm::vec3(length, h.height, t) : glm::vec3(t, h.height, length);
        if (side != h.door) {
            Solid(scene, "Wall " + side, centre, size, 0, Layers::House, kHouseTag, parent);
            return;
        }
        // What the door leaves of the side is split equally, and each piece's centre lies half a
        // door plus half a piece from the middle. With length 10 and doorWidth 2, piece is 4 and
        // offset 3, so the pieces cover -5 to -1 and 1 to 5. The door must be narrower than the
        // side, or piece is no longer positive.
        const float piece = (length - h.doorWidth) / 2;
        const float offset = (h.doorWidth + piece) / 2;
        glm::vec3 along = alongX ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
        glm::vec3 pieceSize = alongX ? glm::vec3(piece, h.height, t) : glm::vec3(t, h.height, piece);
        Solid(scene, "Wall " + side + " A", centre - along * offset, pieceSize, 0, Layers::House, kHouseTag, parent);
        Solid(scene, "Wall " + side + " B", centre + along * offset, pieceSize, 0, Layers::House, kHouseTag, parent);
        GameObject& door = scene.CreateObject("Door");
        door.layer = Layers::House;
        door.tag = kHouseTag;
        door.transform().SetParent(parent, false);
        door.transform().SetLocalPosition(centre);
        // Four wall thicknesses deep, so the trigger reaches 1.5 thicknesses out of the wall on
        // both sides and is entered before the opening itself.
        glm::vec3 doorSize = alongX ? glm::vec3(h.doorWidth, h.height, t * 4) : glm::vec3(t * 4, h.height, h.doorWidth);
        door.AddComponent<BoxCollider>(doorSize, glm::vec3(0.0f, h.height / 2, 0.0f)).SetTrigger(true);
    };
    wall("south", {0, 0, -hd + t / 2}, true, h.width);
    wall("north", {0, 0, hd - t / 2}, true, h.width);
    // Shortened by a wall thickness at each end to fit between the south and north walls without
    // overlapping them at the corners. A door on this side has to fit this shorter length.
    wall("west", {-hw + t / 2, 0, 0}, false, h.depth - 2 * t);
    wall("east", {hw - t / 2, 0, 0}, false, h.depth - 2 * t);

    GameObject& roof = scene.CreateObject("Roof");
    roof.layer = Layers::House;
    roof.transform().SetParent(parent, false);
    roof.transform().SetLocalPosition({0.0f, h.height, 0.0f});
    // The roof gets a size through its scale but no collider, so only the walls are solid.
    roof.transform().SetLocalScale({h.width, 0.2f, h.depth});
}

}  // namespace

void GameSceneBuilder::BuildMap(Scene& scene, const GameSceneMap& map) {
    const float hw = map.width / 2, hd = map.depth / 2, t = kWallThickness;
    const float wallHeight = 6.0f;
    // Border walls just inside the block's edge, so nobody leaves the map.
    Solid(scene, "Border South", {0, 0, -hd + t / 2}, {map.width, wallHeight, t}, 0, Layers::StaticObject,
          TagContant::STATIC_OBJECT);
    Solid(scene, "Border North", {0, 0, hd - t / 2}, {map.width, wallHeight, t}, 0, Layers::StaticObject,
          TagContant::STATIC_OBJECT);
    Solid(scene, "Border West", {-hw + t / 2, 0, 0}, {t, wallHeight, map.depth - 2 * t}, 0, Layers::StaticObject,
          TagContant::STATIC_OBJECT);
    Solid(scene, "Border East", {hw - t / 2, 0, 0}, {t, wallHeight, map.depth - 2 * t}, 0, Layers::StaticObject,
          TagContant::STATIC_OBJECT);

    for (const auto& b : map.buildings) {
        Solid(scene, b.name.empty() ? std::string("Building") : b.name, {b.x, 0, b.z}, {b.width, b.height, b.depth},
              b.yaw, Layers::StaticObject, TagContant::STATIC_OBJECT);
    }
    for (const auto& h : map.houses) BuildHouse(scene, h);
    for (const auto& b : map.bushes) {
        GameObject& bush = scene.CreateObject(b.name.empty() ? std::string("Grass") : b.name);
        bush.tag = TagContant::GRASS;
        bush.transform().SetPosition({b.x, 0, b.z});
        bush.transform().SetEulerAngles({0.0f, b.yaw, 0.0f});
        // A trigger reports overlap instead of blocking, so characters can walk into the bush.
        bush.AddComponent<BoxCollider>(glm::vec3(b.width, b.height, b.depth), glm::vec3(0, b.height / 2, 0))
            .SetTrigger(true);
    }

    GameObject& points = scene.CreateObject("PlayerPositions");
    auto& positions = points.AddComponent<PlayerPostions>();
    // Order is kept, so an index here is the same index in the map's startPoints.
    for (const auto& p : map.startPoints) positions.playerPositions.push_back({p.x, 0.0f, p.z});

    for (const auto& land : map.itemLands) {
        GameObject& object = scene.CreateObject("Land " + std::to_string(land.landId));
        auto& slots = object.AddComponent<LandItemPositions>();
        // The id is narrowed to one byte: ids must stay within 0 to 255, as 256 would become 0 and
        // clash with land 0.
        slots.landId = static_cast<std::uint8_t>(land.landId);
        for (const auto& p : land.slots) {
            // Slots are held as whole units in 16 bits, with halves rounded away from zero: 2.5
            // becomes 3 and -2.5 becomes -3. Slots less than a unit apart can therefore end up on
            // the same point.
            slots.itemPostions.push_back(
                {static_cast<std::int16_t>(std::lround(p.x)), static_cast<std::int16_t>(std::lround(p.z))});
        }
    }
}

void GameSceneBuilder::BuildBattle(Scene& scene, const GameSceneMap& map) {
    BuildMap(scene, map);
    GameObject& spawnerObject = scene.CreateObject("HeroesSpawner");
    auto& spawner = spawnerObject.AddComponent<HeroesSpawner>();
    spawner.heroesTemplate.itemConfigs = map.heroTemplates;
    GameObject& conductor = scene.CreateObject("GameManager");
    // The view shares the conductor's object because the loaded-scene remote call is addressed to
    // the conductor's view.
    conductor.AddComponent<NetworkView>();
    conductor.AddComponent<GameManager>();
}

void GameSceneBuilder::Register(SceneManager& scenes, GameSceneMap map) {
    // The callback owns the map, moved into it, so it stays valid after the caller's copy is gone.
    scenes.RegisterScene(kSceneName, [map = std::move(map)](Scene& scene) { BuildBattle(scene, map); });
}

}  // namespace kestrel
