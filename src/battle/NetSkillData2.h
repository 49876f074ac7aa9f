/*
 * Carries a skill's ground point and direction without a player id or a height. The getters turn
 * the flat pairs into vectors, with the height supplied by the caller.
 */
#pragma once
// A skill with ground position and direction only: four big-endian floats, 16 bytes.
#include "platform/net/ByteReader.h"
#include "platform/net/ByteWriter.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>

namespace kestrel {

struct NetSkillData2 {
    static constexpr std::uint8_t TypeCode = 'K';
    static constexpr std::size_t BlockLength = 16;
    static constexpr const char* TypeName = "NetSkillData2";

    float xPosition = 0, zPosition = 0, xDirection = 0, zDirection = 0;

    glm::vec3 GetPosition(float height) const { return {xPosition, height, zPosition}; }
    // The second component is world z, not y: direction (0, 1) here is (0, 0, 1) in
    // GetDirection3D.
    glm::vec2 GetDirection2D() const { return {xDirection, zDirection}; }
    glm::vec3 GetDirection3D() const { return {xDirection, 0.0f, zDirection}; }

    void Write(ByteWriter& w) const;
    static bool Read(ByteReader& r, NetSkillData2& out);
    bool operator==(const NetSkillData2&) const = default;
};

}  // namespace kestrel
