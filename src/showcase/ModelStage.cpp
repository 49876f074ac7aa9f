/*
 * Builds small sets far from the scenes, each with a spot, a shadow disc and a camera, to show a
 * model in a UI panel. Create makes the set and frames it for a default height; Place then stands
 * a model on the spot, and AddView points a panel's scene view at the camera. The parts are held
 * as Refs and looked up on each use, so the methods cope when a part is gone.
 */
#include "showcase/ModelStage.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISceneView.h"
#include "platform/visual/Camera.h"
#include "platform/visual/DiscRenderer.h"

#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace kestrel {

namespace {

// How many stages this world has made: each new one stands further along x.
struct StageCount {
    int made = 0;
};

}  // namespace

ModelStage& ModelStage::Create(World& world, const std::string& name) {
    // The count only goes up, so a place is not reused after its stage is gone. The third stage
    // stands at x = 400.
    const int index = world.GetOrAddService<StageCount>().made++;
    GameObject& root = world.CreateObject(name);
    root.transform().SetPosition({kSpacing * float(index), kDepth, 0});
    ModelStage& stage = root.AddComponent<ModelStage>();

    GameObject& spot = world.CreateObject("Spot");
    spot.transform().SetParent(&root.transform(), false);
    stage.spot = spot.ref();

    GameObject& shadow = world.CreateObject("Shadow");
    shadow.transform().SetParent(&root.transform(), false);
    shadow.transform().SetLocalPosition({0, 0.01f, 0});
    DiscRenderer& disc = shadow.AddComponent<DiscRenderer>();
    disc.radius = 0.8f;
    disc.detail = Renderer::Detail::Shadow;
    disc.SetColor(Color{0.03f, 0.04f, 0.08f, 0.85f});
    disc.sortingOrder = -1;
    stage.shadow = shadow.ref();

    GameObject& eye = world.CreateObject("StageCamera");
    eye.transform().SetParent(&root.transform(), false);
    Camera& camera = eye.AddComponent<Camera>();
    camera.clearBackground = false;  // the panel behind shows through
    camera.farClipPlane = kViewDistance;
    camera.nearClipPlane = 0.1f;
    camera.SetEnabled(false);  // drawn only through the stage's views
    stage.camera = camera;
    // Needs stage.camera to be set already, since Frame returns early without a camera.
    stage.Frame(1.8f);
    return stage;
}

void ModelStage::SetShadowRadius(float radius) {
    if (GameObject* s = shadow.get())
        if (auto* disc = s->GetComponent<DiscRenderer>()) disc->radius = radius;
}

void ModelStage::Frame(float height, float distance, float pitch) {
    Camera* c = camera.get();
    if (!c) return;
    const float middle = height * 0.5f;
    // Raising the camera by this much makes its tilted line of sight pass through the model's
    // middle. For a height of 1.8 at the default distance and pitch, the middle is 0.9, the rise
    // about 0.84 and the camera's height about 1.74.
    const float rise = distance * std::tan(glm::radians(pitch));
    c->transform().SetLocalPosition({0, middle + rise, -distance});
    c->transform().SetLocalEulerAngles({pitch, 0, 0});
    // The whole height and a quarter more, from the camera's distance.
    const float half = height * 0.625f;
    // A height of 1.8 gives a half of 1.125 and, from 6 units away, a field of view of about 21
    // degrees.
    c->fieldOfView = std::clamp(glm::degrees(2.0f * std::atan(half / distance)), 10.0f, 90.0f);
    c->farClipPlane = std::min(kViewDistance, distance + height * 4.0f);
}

void ModelStage::Place(GameObject& model) {
    GameObject* at = spot.get();
    if (!at) return;
    model.transform().SetParent(&at->transform(), false);
    model.transform().SetLocalPosition({0, 0, 0});
    model.transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
}

UISceneView& ModelStage::AddView(RectTransform& rect) {
    UISceneView* view = rect.gameObject().GetComponent<UISceneView>();
    // A view already on the rect is reused, so calling this twice does not stack two views.
    if (!view) view = &rect.gameObject().AddComponent<UISceneView>();
    if (Camera* c = camera.get()) view->cameraObject = c->gameObject().ref();
    return *view;
}

glm::vec3 ModelStage::SpotPosition() const {
    const GameObject* at = spot.get();
    return at ? at->transform().position() : transform().position();
}

bool ModelStage::Sees(glm::vec3 worldPoint, float aspect) const {
    const Camera* c = camera.get();
    if (!c) return false;
    // Viewport coordinates run from 0 to 1, so only the ratio of this size matters; the 1000 is
    // arbitrary.
    const glm::vec2 screen(1000.0f * aspect, 1000.0f);
    const glm::vec3 p = c->WorldToViewportPoint(worldPoint, screen);
    return p.z > c->nearClipPlane && p.z < c->farClipPlane && p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1;
}

}  // namespace kestrel
