#pragma once
// The looks of items on the map per type and grade (content/items.json):
//   {"itemConfigs": [{"itemType": "shortgun", "mesh": {"shape": "box", "size": [0.9, 0.3, 0.3]},
//     "levels": [{"level": "common", "mat": {"color": [0.8, 0.8, 0.8, 1]}}, ...]}, ...]}
// The mesh belongs to the type, the material to the grade.
#include "arena/ItemDataParam.h"
#include "foundation/CommonSkillLevel.h"
#include "foundation/ItemType.h"
#include "platform/base/Json.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

class World;

class ItemConfigs {
public:
    static constexpr const char* kFile = "items.json";

    struct Param {
        ItemType itemType = ItemType::none;
        std::optional<ItemMesh> mesh;
        std::vector<ItemDataParam> levels;
    };

    std::vector<Param> itemConfigs;

    // The first entry of that type, then its first entry of that grade, with the type's
    // mesh; logs "missing item data : type:{0}-level:{1}" and returns an empty entry.
    ItemDataParam GetItemData(ItemType type, CommonSkillLevel level) const;
    // Logs "missing material data" and returns nothing when there is none.
    std::optional<ItemMaterial> GetWeaponMaterial(ItemType type, CommonSkillLevel level) const;

    // Reads and checks `dir/items.json`; a ContentError names the file and member.
    static ItemConfigs Load(const std::filesystem::path& dir);
    static ItemConfigs FromDocument(const nlohmann::json& document, const std::string& file = kFile);
    // Every weapon has a look for each grade, health packs and disguises one without a grade.
    void Validate(const std::string& file = kFile) const;

    // The table the items of `world` use: the one set there, else null.
    static const ItemConfigs* Of(World& world);
    static void Set(World& world, std::shared_ptr<const ItemConfigs> configs);

private:
    const ItemDataParam* Find(ItemType type, CommonSkillLevel level, const Param** owner) const;
};

KESTREL_RECORD(ItemConfigs::Param, itemType, mesh, levels)
KESTREL_RECORD(ItemConfigs, itemConfigs)

}  // namespace kestrel
