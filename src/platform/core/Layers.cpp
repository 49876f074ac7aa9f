/*
 * Translates between layer names and indices through one table built at compile time, and combines
 * names into bit masks.
 */
#include "platform/core/Layers.h"

#include <array>

namespace kestrel {
namespace {

constexpr std::array<std::string_view, 32> kNames = [] {
    std::array<std::string_view, 32> names{};
    names[Layers::Default] = "Default";
    names[Layers::UI] = "UI";
    names[Layers::StaticObject] = "StaticObject";
    names[Layers::House] = "House";
    names[Layers::Player] = "Player";
    names[Layers::ItemOnMap] = "ItemOnMap";
    return names;
}();

}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty views, so without this check "" would match index 1.
    if (name.empty()) return -1;
    for (int i = 0; i < int(kNames.size()); ++i) {
        if (kNames[i] == name) return i;
    }
    return -1;
}

std::string_view Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= int(kNames.size())) return {};
    return kNames[layer];
}

int Layers::Mask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    // An unknown name gives -1, which ToMask turns into 0; {"UI", "Player"} gives 32 | 1024 =
    // 1056.
    for (std::string_view name : names) mask |= ToMask(NameToLayer(name));
    return mask;
}

}  // namespace kestrel
