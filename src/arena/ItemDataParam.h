#pragma once
// One grade's look of an item type. `mesh` is filled from the type's entry on lookup.
#include "arena/ItemMaterial.h"
#include "arena/ItemMesh.h"
#include "foundation/CommonSkillLevel.h"
#include "platform/base/Json.h"

#include <optional>

namespace kestrel {

struct ItemDataParam {
    CommonSkillLevel level = CommonSkillLevel::none;
    float takeCooldown = 0;  // authored, not read
    std::optional<ItemMesh> mesh;
    std::optional<ItemMaterial> mat;
};

KESTREL_RECORD(ItemDataParam, level, takeCooldown, mesh, mat)

}  // namespace kestrel
