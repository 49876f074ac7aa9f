#pragma once
// The items a dead character drops: player id, ground point, item type and weapon level;
// 14 bytes used in a 20-byte block.
#include "platform/net/ByteReader.h"
#include "platform/net/ByteWriter.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>

namespace kestrel {

struct NetSpawnItemDie {
    static constexpr std::uint8_t TypeCode = 'J';
    static constexpr std::size_t BlockLength = 20;
    static constexpr std::size_t UsedLength = 14;
    static constexpr const char* TypeName = "NetSpawnItemDie";

    std::int16_t playerId = 0;
    float xPosition = 0, zPosition = 0;
    std::int16_t itemTypeId = 0, weaponLevelId = 0;

    glm::vec3 GetWeaponPosition(float y) const { return {xPosition, y, zPosition}; }

    void Write(ByteWriter& w) const;
    static bool Read(ByteReader& r, NetSpawnItemDie& out);
    bool operator==(const NetSpawnItemDie&) const = default;
};

}  // namespace kestrel
