#pragma once
// A stand for one 3-D model shown inside a UI panel (a hero on the result screen, the mastery
// tab's hero, the box being opened): a spot far below every scene, a shadow on it, and a
// camera looking at it that only the stage's UISceneViews draw (the camera stays disabled, so
// no scene pass and no "main camera" lookup ever sees it). Each stage of a world stands apart
// from the others, out of each other's view.
//
//   ModelStage& stage = ModelStage::Create(world, "ResultKiller");
//   stage.AddView(panelRect);          // the model's window in the panel
//   stage.Place(modelObject);          // stands on the spot, unrotated
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/vec3.hpp>

#include <string>

namespace kestrel {

class Camera;
class GameObject;
class RectTransform;
class Transform;
class UISceneView;
class World;

class ModelStage : public Component {
public:
    // Below every scene by far: beyond the far plane of each scene camera looking at its map.
    static constexpr float kDepth = -5000.0f;
    static constexpr float kSpacing = 200.0f;  // between two stages; the stage camera sees 40
    static constexpr float kViewDistance = 40.0f;

    Ref<Camera> camera;
    Ref<GameObject> spot;    // the model's parent
    Ref<GameObject> shadow;  // a dark disc under the model

    // A new stage object in the active scene (keep it across loads as its owner needs).
    static ModelStage& Create(World& world, const std::string& name);

    // Frames the spot for a model `height` units tall: its whole height with a margin, the
    // camera `distance` away, above the middle looking down at it by `pitch` degrees.
    void Frame(float height, float distance = 6.0f, float pitch = 8.0f);
    void SetShadowRadius(float radius);
    // `model` stands on the spot at its origin, facing the camera. Replaces nothing: the caller
    // removes the model shown before.
    void Place(GameObject& model);
    // A scene view of this stage on `rect` (the rect's own object).
    UISceneView& AddView(RectTransform& rect);
    // The world position of the spot.
    glm::vec3 SpotPosition() const;
    // True when `worldPoint` lies inside the camera's picture (for a view of `aspect`).
    bool Sees(glm::vec3 worldPoint, float aspect = 1.0f) const;
};

}  // namespace kestrel
