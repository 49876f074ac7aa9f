#pragma once
// What an item on the map looks like, one model per kind so each reads at a glance: a bomb
// with its fuse, a long gun, a double-barrelled shotgun, a health pack with its red cross, a
// little tree for the disguise. `tint` (the grade's colour for weapons) paints the part that
// tells the grade: the bomb's cap, the guns' stocks, the tree's crown. `scale` sizes the model.
#include "foundation/ItemType.h"
#include "platform/visual/Renderer.h"

namespace kestrel {

class ItemLookRenderer : public Renderer {
public:
    ItemType kind = ItemType::none;
    Color tint{1, 1, 1, 1};
    float scale = 1;

    Bounds localBounds() const override;

protected:
    void Build(MeshBuilder& out, const ViewContext& view) const override;
};

}  // namespace kestrel
