/*
 * Loads the table of item looks from JSON, checks it and answers lookups by type and grade. Load
 * passes the parsed file to FromDocument, which rejects unknown top-level members before it
 * converts and validates. Lookups and Validate share Find, so what validation accepts is what a
 * lookup will return. Set attaches a table to a world, and Of reads it back.
 */
#include "arena/ItemConfigs.h"

#include "foundation/ContentError.h"
#include "foundation/ContentFiles.h"
#include "platform/base/Log.h"
#include "platform/core/World.h"

namespace kestrel {

namespace {

// The table a world's items use (a world service).
struct WorldItemConfigs {
    std::shared_ptr<const ItemConfigs> table;
};

}  // namespace

// Sets `owner` as soon as the type matches, even if the grade is then missing, and leaves it
// untouched when the type is absent. Callers therefore use it only after a non-null result.
const ItemDataParam* ItemConfigs::Find(ItemType type, CommonSkillLevel level, const Param** owner) const {
    for (const Param& param : itemConfigs) {
        if (param.itemType != type) continue;
        *owner = &param;
        for (const ItemDataParam& entry : param.levels) {
            if (entry.level == level) return &entry;
        }
        return nullptr;  // only the first entry of a type counts
    }
    return nullptr;
}

ItemDataParam ItemConfigs::GetItemData(ItemType type, CommonSkillLevel level) const {
    const Param* owner = nullptr;
    if (const ItemDataParam* entry = Find(type, level, &owner)) {
        // A copy, because the table is const; the type's mesh then replaces any mesh given in the
        // grade's own entry.
        ItemDataParam result = *entry;
        result.mesh = owner->mesh;
        return result;
    }
    Log::Error("missing item data : type:{0}-level:{1}", ToString(type), ToString(level));
    return {};
}

std::optional<ItemMaterial> ItemConfigs::GetWeaponMaterial(ItemType type, CommonSkillLevel level) const {
    const Param* owner = nullptr;
    const ItemDataParam* entry = Find(type, level, &owner);
    // An entry without a material counts as missing, just like an absent entry.
    if (entry && entry->mat) return entry->mat;
    Log::Error("missing material data");
    return std::nullopt;
}

ItemConfigs ItemConfigs::FromDocument(const nlohmann::json& document, const std::string& file) {
    ContentFiles::RejectUnknownMembers(document, nlohmann::json{{"itemConfigs", nullptr}}, file);
    auto configs = ContentFiles::Read<ItemConfigs>(document, file);
    configs.Validate(file);
    return configs;
}

ItemConfigs ItemConfigs::Load(const std::filesystem::path& dir) {
    return FromDocument(ContentFiles::ReadJson(dir, kFile), kFile);
}

void ItemConfigs::Validate(const std::string& file) const {
    auto has = [&](ItemType type, CommonSkillLevel level) {
        const Param* owner = nullptr;
        const ItemDataParam* entry = Find(type, level, &owner);
        return entry && entry->mat && owner->mesh;
    };
    for (ItemType type : {ItemType::boom, ItemType::longGun, ItemType::shortgun}) {
        for (CommonSkillLevel level : {CommonSkillLevel::common, CommonSkillLevel::silver, CommonSkillLevel::gold}) {
            if (!has(type, level)) {
                throw ContentError(file, "itemConfigs", "no mesh and material for " + ToString(type) + " " + ToString(level));
            }
        }
    }
    for (ItemType type : {ItemType::hp, ItemType::mischief}) {
        if (!has(type, CommonSkillLevel::none)) {
            throw ContentError(file, "itemConfigs", "no mesh and material for " + ToString(type));
        }
    }
    // Checks the shape of every entry, including repeated types that Find never reaches. The index
    // in the message starts at 0, so the third entry is named itemConfigs[2].mesh.shape.
    for (std::size_t i = 0; i < itemConfigs.size(); ++i) {
        if (const auto& mesh = itemConfigs[i].mesh) {
            if (mesh->shape != "box" && mesh->shape != "cylinder") {
                throw ContentError(file, "itemConfigs[" + std::to_string(i) + "].mesh.shape",
                                   "must be \"box\" or \"cylinder\", not \"" + mesh->shape + "\"");
            }
        }
    }
}

// The pointer is borrowed from the world's shared_ptr: after Set replaces the table it stays valid
// only if someone else still holds the old one.
const ItemConfigs* ItemConfigs::Of(World& world) {
    const WorldItemConfigs* slot = world.GetService<WorldItemConfigs>();
    return slot ? slot->table.get() : nullptr;
}

void ItemConfigs::Set(World& world, std::shared_ptr<const ItemConfigs> configs) {
    world.GetOrAddService<WorldItemConfigs>().table = std::move(configs);
}

}  // namespace kestrel
