#pragma once
// A character attribute carrying its number, either a float or a 32-bit integer.
#include "data/CharacterAttribute.h"
#include "data/IHeroScreenIcons.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace kestrel {

template <class T>
class CharacterAttributeData : public CharacterAttribute {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, std::int32_t>, "attributes hold float or int32");

public:
    T Data{};
    std::string DataType = std::is_same_v<T, float> ? "float" : "int32";

    static std::shared_ptr<CharacterAttributeData> Make(CharacterAttributeType type, std::string name, Sprite icon,
                                                        T data) {
        auto a = std::make_shared<CharacterAttributeData>();
        a->Type = type;
        a->Name = std::move(name);
        a->Icon = std::move(icon);
        a->Data = data;
        return a;
    }

    // Named and iconed after a stat of the hero screen (no icon without a screen configuration).
    static std::shared_ptr<CharacterAttributeData> ForStat(CharacterAttributeType type, StatType stat,
                                                           const IHeroScreenIcons* icons, T data) {
        return Make(type, icons ? icons->GetStatName(stat) : ToString(stat), icons ? icons->GetStatIcon(stat) : Sprite{},
                    data);
    }
};

}  // namespace kestrel
