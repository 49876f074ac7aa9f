/*
 * Keeps a per-world list of enabled cameras and does the maths between world space and screen
 * pixels. OnEnable and OnDisable add and remove a camera in the list; AllCameras filters it by
 * drawable() and sorts it, and Main picks from that result. On the maths side, pixelRect gives the
 * viewport in pixels, aspect feeds the projection, and viewProjection joins that with the view
 * matrix. The point and ray conversions build on these, so they need the screenSize the picture is
 * drawn with.
 */
#include "platform/visual/Camera.h"

#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace kestrel {

namespace {

// The world's enabled cameras in the order they were enabled.
struct EnabledCameras {
    std::vector<Ref<Camera>> list;
};

void CollectCameras(World& world, std::vector<Camera*>& out) {
    auto* enabled = world.GetService<EnabledCameras>();
    if (!enabled) return;
    for (const Ref<Camera>& ref : enabled->list) {
        if (Camera* camera = ref.get(); camera && camera->drawable()) out.push_back(camera);
    }
}

}  // namespace

std::vector<Camera*> Camera::AllCameras(World& world) {
    std::vector<Camera*> cameras;
    CollectCameras(world, cameras);
    // Creation order within a depth, whatever scene the camera lives in.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->gameObject().id() < b->gameObject().id();
    });
    return cameras;
}

Camera* Camera::Main(World& world) {
    std::vector<Camera*> cameras = AllCameras(world);
    // The list is sorted already, so among several tagged cameras the one with the lowest depth
    // wins, then the lowest id.
    for (Camera* camera : cameras) {
        if (camera->gameObject().CompareTag(kMainCameraTag)) return camera;
    }
    return cameras.empty() ? nullptr : cameras.front();
}

void Camera::OnEnable() {
    world().GetOrAddService<EnabledCameras>().list.push_back(Ref<Camera>(this));
}

void Camera::OnDisable() {
    if (auto* enabled = world().GetService<EnabledCameras>()) {
        // Dead references are dropped in the same pass as this camera, so the list does not gather
        // them.
        std::erase_if(enabled->list, [this](const Ref<Camera>& ref) { return !ref || ref.get() == this; });
    }
}

bool Camera::drawable() const {
    return isActiveAndEnabled() && !destroying();
}

bool Camera::DrawsLayer(int layer) const {
    return Layers::InMask(layer, cullingMask);
}

ViewRect Camera::pixelRect(glm::vec2 screenSize) const {
    return {rect.x * screenSize.x, rect.y * screenSize.y, rect.width * screenSize.x,
            rect.height * screenSize.y};
}

float Camera::aspect(glm::vec2 screenSize) const {
    ViewRect r = pixelRect(screenSize);
    return r.width > 0 && r.height > 0 ? r.width / r.height : 1.0f;
}

glm::mat4 Camera::worldToCameraMatrix() const {
    // Scale never distorts a view: only position and rotation count.
    const Transform& t = transform();
    glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(cameraToWorld);
}

glm::mat4 Camera::projectionMatrix(float aspectRatio) const {
    if (orthographic) {
        float h = orthographicSize;
        // orthographicSize is a half height, so this is a half width: 5 at an aspect of 2 shows 20
        // by 10 units.
        float w = h * aspectRatio;
        return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspectRatio, nearClipPlane, farClipPlane);
}

glm::mat4 Camera::viewProjection(glm::vec2 screenSize) const {
    return projectionMatrix(aspect(screenSize)) * worldToCameraMatrix();
}

glm::vec3 Camera::WorldToViewportPoint(glm::vec3 worldPoint, glm::vec2 screenSize) const {
    glm::vec4 view = worldToCameraMatrix() * glm::vec4(worldPoint, 1.0f);
    glm::vec4 clip = projectionMatrix(aspect(screenSize)) * view;
    // A point in the camera's own plane has a perspective w of zero; the tiny value keeps the
    // division finite.
    float w = std::fabs(clip.w) < 1e-8f ? 1e-8f : clip.w;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 worldPoint, glm::vec2 screenSize) const {
    glm::vec3 v = WorldToViewportPoint(worldPoint, screenSize);
    ViewRect r = pixelRect(screenSize);
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Ray Camera::ScreenPointToRay(glm::vec2 screenPoint, glm::vec2 screenSize) const {
    ViewRect r = pixelRect(screenSize);
    // Maps pixels to -1..1 across the viewport: in one 400 wide starting at x 400, pixel 600 gives
    // 0, the middle. An empty viewport also gives 0.
    glm::vec2 ndc(r.width > 0 ? (screenPoint.x - r.x) / r.width * 2 - 1 : 0,
                  r.height > 0 ? (screenPoint.y - r.y) / r.height * 2 - 1 : 0);
    glm::mat4 inverse = glm::inverse(viewProjection(screenSize));
    // -1 and 1 are the near and far planes in this clip volume, so the ray starts on the near
    // plane, not at the camera's position.
    glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
    glm::vec3 a = glm::vec3(nearPoint) / nearPoint.w;
    glm::vec3 b = glm::vec3(farPoint) / farPoint.w;
    return {a, glm::normalize(b - a)};
}

}  // namespace kestrel
