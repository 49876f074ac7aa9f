#pragma once
// A view into the scene. Its Transform places it: it looks along forward(), with up() up and
// right() to the right of the picture (view space: x right, y up, z forward, like the world).
// Perspective by default (vertical fieldOfView in degrees); orthographic for map-style views
// (orthographicSize = half the visible height in world units).
// Every enabled camera on an active object is drawn, lowest depth first, into its viewport;
// the one tagged kMainCameraTag is the main camera of its world.
#include "platform/base/Color.h"
#include "platform/core/Component.h"
#include "platform/visual/Ray.h"
#include "platform/visual/ViewRect.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string_view>
#include <vector>

namespace kestrel {

class World;

class Camera : public Component {
public:
    static constexpr std::string_view kMainCameraTag = "MainCamera";

    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5;
    ViewRect rect{0, 0, 1, 1};  // normalised viewport
    float depth = 0;
    bool clearBackground = true;  // fill the viewport with backgroundColor before drawing
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    int cullingMask = -1;  // layers drawn (bit per layer)

    // The main camera: the first drawable camera tagged kMainCameraTag, else the first drawable
    // camera of the lowest depth, else null.
    static Camera* Main(World& world);
    // Enabled cameras on active objects, by depth (equal depths in creation order).
    static std::vector<Camera*> AllCameras(World& world);

    ViewRect pixelRect(glm::vec2 screenSize) const;
    // Width over height of the pixel rect (1 for a degenerate one).
    float aspect(glm::vec2 screenSize) const;

    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 projectionMatrix(float aspectRatio) const;
    // Clip space from world space for a screen of that size (OpenGL-style clip volume).
    glm::mat4 viewProjection(glm::vec2 screenSize) const;

    // Screen pixels (bottom-left origin) in x, y; z = distance in front of the camera along
    // its forward axis (negative behind it).
    glm::vec3 WorldToScreenPoint(glm::vec3 worldPoint, glm::vec2 screenSize) const;
    // Normalised viewport position (0..1 inside the viewport) and the same z.
    glm::vec3 WorldToViewportPoint(glm::vec3 worldPoint, glm::vec2 screenSize) const;
    // The ray from the near plane through a screen pixel (bottom-left origin).
    Ray ScreenPointToRay(glm::vec2 screenPoint, glm::vec2 screenSize) const;

    bool DrawsLayer(int layer) const;
    bool drawable() const;

    // Enabled cameras are listed per world, so finding them never walks the scene.
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace kestrel
