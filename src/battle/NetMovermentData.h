/*
 * Holds two ground points and a rotation for the stream. Height does not travel, so the getters
 * take it from the caller. Write and Read must keep the same field order and fill BlockLength
 * exactly.
 */
#pragma once
// A character's streamed position and rotation: five big-endian floats, 20 bytes.
#include "platform/net/ByteReader.h"
#include "platform/net/ByteWriter.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>

namespace kestrel {

struct NetMovermentData {
    static constexpr std::uint8_t TypeCode = 'Z';
    static constexpr std::size_t BlockLength = 20;
    static constexpr const char* TypeName = "NetMovermentData";

    float xPos = 0, zPos = 0, xLagPos = 0, zLagPos = 0, rotation = 0;

    // For example, xPos 2, zPos 5 and y 1 give (2, 1, 5).
    glm::vec3 GetPosition(float y) const { return {xPos, y, zPos}; }
    glm::vec3 GetLagPosition(float y) const { return {xLagPos, y, zLagPos}; }

    void Write(ByteWriter& w) const;
    static bool Read(ByteReader& r, NetMovermentData& out);
    bool operator==(const NetMovermentData&) const = default;
};

}  // namespace kestrel
