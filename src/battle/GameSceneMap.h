#pragma once
// The battle map as authored in content/maps/<scene>.json: the block's size, solid
// buildings, enterable houses, bushes, character start points and item lands.
#include "foundation/TemplateParam.h"
#include "platform/base/Json.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrel {

struct GameSceneMap {
    static constexpr const char* kFile = "maps/GameScene.json";

    struct Point {
        float x = 0;
        float z = 0;
    };
    // A box standing on the ground: centre (x, z), footprint width (x) by depth (z), turned by yaw degrees.
    struct Block {
        std::string name;
        float x = 0;
        float z = 0;
        float width = 1;
        float depth = 1;
        float height = 4;
        float yaw = 0;
    };
    // A house: its walls leave a door gap in the middle of one side ("south" is -z).
    struct House {
        std::string name;
        float x = 0;
        float z = 0;
        float width = 10;
        float depth = 10;
        float height = 4;
        std::string door = "south";
        float doorWidth = 3;
    };
    struct Land {
        std::int32_t landId = 0;
        std::vector<Point> slots;
    };

    float width = 140;
    float depth = 140;
    std::vector<Block> buildings;
    std::vector<House> houses;
    std::vector<Block> bushes;
    std::vector<Point> startPoints;
    std::vector<Land> itemLands;
    // Hero battle templates: {"itemType": "Tom", "template": "<registered builder>"}.
    std::vector<TemplateParam> heroTemplates;

    // Reads and checks `dir/file`; throws ContentError naming the file and field.
    static GameSceneMap Load(const std::filesystem::path& dir, const std::string& file = kFile);
    static GameSceneMap FromDocument(const nlohmann::json& document, const std::string& file = kFile);
    // Every point inside the block, every land with slots, every size positive.
    void Validate(const std::string& file = kFile) const;
};

KESTREL_RECORD(GameSceneMap::Point, x, z)
KESTREL_RECORD(GameSceneMap::Block, name, x, z, width, depth, height, yaw)
KESTREL_RECORD(GameSceneMap::House, name, x, z, width, depth, height, door, doorWidth)
KESTREL_RECORD(GameSceneMap::Land, landId, slots)
KESTREL_RECORD(GameSceneMap, width, depth, buildings, houses, bushes, startPoints, itemLands, heroTemplates)

}  // namespace kestrel
