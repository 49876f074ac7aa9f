/*
 * Adds visuals and behaviour to the objects of a battle scene. Register installs a scene builder
 * that runs BuildBattle, then Decorate, then the path grid's hook; BuildBattle comes first because
 * the other two search the scene's root objects. Decorate lays the ground, then matches roots by
 * name, and for some kinds by tag, with the map's blocks and houses, which give the box sizes and
 * decide the components. The zone and the item spawner come last.
 */
#include "arena/ArenaSceneBuilder.h"

#include "arena/ArenaPathGrid.h"
#include "arena/Door.h"
#include "arena/GrassObject.h"
#include "arena/HouseObject.h"
#include "arena/HouseObjects.h"
#include "arena/MapScaler.h"
#include "arena/SpawnItemOnMap.h"
#include "battle/GameSceneBuilder.h"
#include "foundation/KestrelConfig.h"
#include "foundation/TagContant.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/realtime/NetworkView.h"
#include "platform/visual/BoxRenderer.h"
#include "platform/visual/DiscRenderer.h"
#include "platform/visual/QuadRenderer.h"

#include <cmath>
#include <map>
#include <utility>

namespace kestrel {

namespace {

constexpr Color kBuildingColor{0.72f, 0.70f, 0.66f, 1};
constexpr Color kBorderColor{0.45f, 0.43f, 0.40f, 1};
constexpr Color kHouseColor{0.88f, 0.74f, 0.58f, 1};
constexpr Color kBushColor{0.20f, 0.55f, 0.22f, 1};
constexpr Color kGroundColor{0.43f, 0.55f, 0.36f, 1};

// Lifts the box by half its height so that it stands on the object's origin: a height of 6 puts
// the centre at y = 3 and the base at 0.
BoxRenderer& AddBox(GameObject& object, glm::vec3 size, Color color) {
    auto& box = object.AddComponent<BoxRenderer>();
    box.size = size;
    box.center = {0.0f, size.y / 2, 0.0f};
    box.SetColor(color);
    return box;
}

// Turns the map's door side into the direction that Door::IsEnterSide tests: "south" gives
// follow_z, which accepts negative z offsets, and "east" gives opposite_x, which accepts positive
// x. Any other text gives none, and such a door never reacts.
DirectEnter EnterSideOf(const std::string& doorSide) {
    // The character stands outside the door when it enters: south of a south door, etc.
    if (doorSide == "south") return DirectEnter::follow_z;
    if (doorSide == "north") return DirectEnter::opposite_z;
    if (doorSide == "west") return DirectEnter::follow_x;
    if (doorSide == "east") return DirectEnter::opposite_x;
    return DirectEnter::none;
}

}  // namespace

// The farthest possible centre is a corner of the random square, centreRange * sqrt(2) from the
// origin, and a map corner lies half a diagonal from the origin, so their sum bounds the distance
// between the two. A 60 x 80 map has a half diagonal of 50; with centreRange 10 the sum is about
// 64.1, and dividing by maxScale 20 gives about 3.2.
float ArenaSceneBuilder::ZoneScaleFor(const GameSceneMap& map, float centreRange, float maxScale) {
    const float halfDiagonal = std::sqrt(map.width * map.width + map.depth * map.depth) / 2;
    const float farthestCentre = centreRange * std::sqrt(2.0f);
    return (halfDiagonal + farthestCentre) / maxScale;
}

void ArenaSceneBuilder::Decorate(Scene& scene, const GameSceneMap& map) {
    std::map<std::string, const GameSceneMap::Block*> buildings, bushes;
    std::map<std::string, const GameSceneMap::House*> houses;
    for (const auto& b : map.buildings) buildings.emplace(b.name.empty() ? "Building" : b.name, &b);
    for (const auto& b : map.bushes) bushes.emplace(b.name.empty() ? "Grass" : b.name, &b);
    for (const auto& h : map.houses) houses.emplace(h.name.empty() ? "House" : h.name, &h);

    // The ground is drawn first, under everything: thin slabs just below height 0, in tiles so
    // that a camera close to the ground clips small triangles rather than two huge ones.
    constexpr int kGroundTiles = 10;
    const float tileW = map.width / kGroundTiles, tileD = map.depth / kGroundTiles;
    GameObject& ground = scene.CreateObject("Ground");
    for (int i = 0; i < kGroundTiles; ++i) {
        for (int k = 0; k < kGroundTiles; ++k) {
            GameObject& tile = scene.CreateObject("GroundTile");
            tile.transform().SetParent(&ground.transform(), false);
            // The half step places each tile by its centre, with the whole ground centred on the
            // origin: a width of 140 gives tiles of 14 whose centres run from -63 to 63.
            tile.transform().SetLocalPosition(
                {-map.width / 2 + tileW * (i + 0.5f), 0.0f, -map.depth / 2 + tileD * (k + 0.5f)});
            tile.transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});  // the card's plane on the ground
            // Flat cards, not slabs: a slab's thin sides drew dark lines between the tiles. A faint
            // checker shows the ground moving under the camera.
            auto& card = tile.AddComponent<QuadRenderer>();
            card.billboard = false;
            card.lit = true;
            card.size = {tileW, tileD};
            card.sortingOrder = -10;
            const float shade = (i + k) % 2 == 0 ? 1.0f : 0.94f;
            card.SetColor({kGroundColor.r * shade, kGroundColor.g * shade, kGroundColor.b * shade, 1});
        }
    }

    for (GameObject* root : scene.GetRootGameObjects()) {
        if (root->name.rfind("Border ", 0) == 0) {
            // The border walls are drawn from their colliders' own sizes.
            const float t = GameSceneBuilder::kWallThickness;
            const bool alongX = root->name == "Border South" || root->name == "Border North";
            // South and north walls span the full width; the others are shortened by one thickness
            // at each end so that the boxes do not overlap in the corners. With depth 100 and t =
            // 1 a side wall is 98 long.
            glm::vec3 size = alongX ? glm::vec3(map.width, 6.0f, t) : glm::vec3(t, 6.0f, map.depth - 2 * t);
            auto& wall = AddBox(*root, size, kBorderColor);
            // A hero walking along the near wall would be hidden by it: it fades like a house.
            root->AddComponent<HouseObjects>().meshRenderer = Ref<Renderer>(&wall);
            continue;
        }
        // The tag must agree as well: a root with a building's name but another tag goes on to the
        // house and bush checks.
        if (auto it = buildings.find(root->name);
            it != buildings.end() && root->tag == TagContant::STATIC_OBJECT) {
            const auto& b = *it->second;
            auto& box = AddBox(*root, {b.width, b.height, b.depth}, kBuildingColor);
            root->AddComponent<HouseObjects>().meshRenderer = Ref<Renderer>(&box);
            continue;
        }
        if (auto it = houses.find(root->name); it != houses.end()) {
            const auto& h = *it->second;
            auto& box = AddBox(*root, {h.width, h.height, h.depth}, kHouseColor);
            box.hasRoof = true;
            auto& house = root->AddComponent<HouseObject>();
            house.roofRenderer = Ref<BoxRenderer>(&box);
            if (Transform* roof = root->transform().Find("Roof")) house.objRoof = roof->gameObject().ref();
            root->AddComponent<HouseObjects>().meshRenderer = Ref<Renderer>(&box);
            for (int i = 0; i < root->transform().childCount(); ++i) {
                GameObject& child = root->transform().GetChild(i)->gameObject();
                // Only direct children with exactly this name become doors, and all doors of one
                // house share the side in h.door.
                if (child.name != "Door") continue;
                auto& door = child.AddComponent<Door>();
                door.houseMgr = Ref<HouseObject>(&house);
                door.enterDirection = EnterSideOf(h.door);
            }
            continue;
        }
        if (auto it = bushes.find(root->name); it != bushes.end() && root->tag == TagContant::GRASS) {
            const auto& b = *it->second;
            auto& box = AddBox(*root, {b.width, b.height, b.depth}, kBushColor);
            GameObject& shadowObject = scene.CreateObject("Shadow");
            shadowObject.transform().SetParent(&root->transform(), false);
            // Raised a little so that the disc does not lie in the same plane as the ground cards
            // when the bush stands at height 0.
            shadowObject.transform().SetLocalPosition({0.0f, 0.02f, 0.0f});
            auto& shadow = shadowObject.AddComponent<DiscRenderer>();
            // 0.6 of the longer side reaches past the box, whose half is 0.5: a 4 x 2 bush gets a
            // radius of 2.4, not 2.
            shadow.radius = std::max(b.width, b.depth) * 0.6f;
            shadow.sortingOrder = -1;
            shadow.detail = Renderer::Detail::Shadow;
            shadow.SetColor({0.05f, 0.15f, 0.05f, 0.5f});
            auto& grass = root->AddComponent<GrassObject>();
            grass.render = Ref<Renderer>(&box);
            grass.shadow = Ref<DiscRenderer>(&shadow);
        }
    }

    KestrelConfig defaults;
    const KestrelConfig* config = KestrelConfig::Of(scene.world());
    const float range = (config ? *config : defaults).RANGE_RANDOM_OUTLINE;
    MapScaler::Build(scene, ZoneScaleFor(map, range));

    GameObject& spawner = scene.CreateObject("SpawnItemOnMap");
    spawner.AddComponent<NetworkView>();
    spawner.AddComponent<SpawnItemOnMap>();
}

void ArenaSceneBuilder::Register(SceneManager& scenes, GameSceneMap map) {
    // The lambda owns the map because it runs later, when the scene is built, after Register has
    // returned.
    scenes.RegisterScene(GameSceneBuilder::kSceneName, [map = std::move(map)](Scene& scene) {
        GameSceneBuilder::BuildBattle(scene, map);
        Decorate(scene, map);
        ArenaPathGrid::BuildWhenLoaded(scene);
    });
}

}  // namespace kestrel
