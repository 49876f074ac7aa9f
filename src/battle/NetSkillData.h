#pragma once
// A skill or shot from a character: player id, 3-D position and ground direction;
// 22 bytes used in a 24-byte block.
#include "platform/net/ByteReader.h"
#include "platform/net/ByteWriter.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>

namespace kestrel {

struct NetSkillData {
    static constexpr std::uint8_t TypeCode = 'X';
    static constexpr std::size_t BlockLength = 24;
    static constexpr std::size_t UsedLength = 22;
    static constexpr const char* TypeName = "NetSkillData";

    std::int16_t playerId = 0;
    float xPosition = 0, yPosition = 0, zPosition = 0, xDirection = 0, zDirection = 0;

    glm::vec3 GetPosition() const { return {xPosition, yPosition, zPosition}; }
    glm::vec3 GetPosition(float height) const { return {xPosition, height, zPosition}; }
    glm::vec2 GetDirection2D() const { return {xDirection, zDirection}; }
    glm::vec3 GetDirection3D() const { return {xDirection, 0.0f, zDirection}; }

    void Write(ByteWriter& w) const;
    static bool Read(ByteReader& r, NetSkillData& out);
    bool operator==(const NetSkillData&) const = default;
};

}  // namespace kestrel
