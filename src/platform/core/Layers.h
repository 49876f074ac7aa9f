#pragma once
// Named physics layers (indices 0..31) and masks built from them.
#include <initializer_list>
#include <string_view>

namespace kestrel {

class Layers {
public:
    static constexpr int Default = 0;
    static constexpr int UI = 5;
    static constexpr int StaticObject = 8;
    static constexpr int House = 9;
    static constexpr int Player = 10;
    static constexpr int ItemOnMap = 11;

    // -1 for an unknown name.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed layer.
    static std::string_view LayerToName(int layer);
    // Bit mask of the named layers; unknown names add nothing.
    static int Mask(std::initializer_list<std::string_view> names);
    static int ToMask(int layer) { return layer >= 0 && layer < 32 ? int(1u << layer) : 0; }
    static bool InMask(int layer, int mask) { return (ToMask(layer) & mask) != 0; }
};

}  // namespace kestrel
