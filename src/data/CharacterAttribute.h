#pragma once
// A labelled figure in a character's stat lists.
#include "foundation/CharacterAttributeType.h"
#include "foundation/Sprite.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrel {

class CharacterAttribute {
public:
    CharacterAttributeType Type = CharacterAttributeType::None;
    std::string Name;
    Sprite Icon;

    virtual ~CharacterAttribute() = default;
};

using CharacterAttributes = std::vector<std::shared_ptr<CharacterAttribute>>;

}  // namespace kestrel
