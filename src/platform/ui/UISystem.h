#pragma once
// The UI of one World: the screen size, the two UI cameras, the canvases, the drawing order,
// hit-testing and pointer input. Headless code and tests drive it exactly as the window does.
//
// Screen coordinates are pixels from the bottom-left corner of the screen, y up.
//
// Drawing order (DrawList): canvases of an active camera (by camera depth), then overlay
// canvases, each ordered by sorting order, then by registration order (nested layers above
// their parent at an equal order); inside a layer, depth first in hierarchy order (children
// over their parent, later siblings over earlier ones). Inactive objects, disabled canvases and
// disabled graphics are not drawn, nor is anything in world-space canvases.
//
// Hit-testing (RaycastAll) goes through the drawing list from the top and keeps graphics that
// are raycast targets, whose nearest canvas has an enabled GraphicRaycaster, whose visibility
// groups all block raycasts, that contain the point (rotation and scale included; a rect scaled
// to zero is never hit) and, for camera canvases, whose camera viewport contains it.
//
// Pointers (a finger id each, any number at once):
//   PointerDown: OnPointerDown goes to the first object from the topmost hit upwards that has
//     an IPointerDownHandler; that object (or, without one, the first with a click handler)
//     takes the press. The first object upwards with an IDragHandler takes the drags.
//   PointerDrag: OnDrag to the drag object, wherever the pointer now is.
//   PointerUp: OnPointerUp to the press object; then OnPointerClick to it when the first click
//     handler upwards from the topmost hit under the release point is that same object and no
//     drag handler cleared the event's eligibleForClick (a scroll is not a tap).
//   Enter and exit go to every object of the hit's ancestor chain that the pointer arrives on
//     or leaves, the deepest first; fingers (ids >= 0) leave everything when they come up, the mouse (ids < 0)
//     keeps hovering (PointerMove moves it without a button).
// Handlers only run on enabled components of active objects; an exception from one is logged
// and the event goes on. Events are delivered at once, on the calling (main) thread.
#include "platform/base/Event.h"
#include "platform/core/IWorldSystem.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RaycastResult.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIDrawItem.h"

#include <glm/vec2.hpp>

#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace kestrel {

class Canvas;
class GameObject;
class World;

class UISystem : public IWorldSystem {
public:
    static constexpr int kHelperPointerId = 1000;  // the finger Press and Drag use by default

    explicit UISystem(World& world);
    ~UISystem() override;
    // The world's UI, added on first use.
    static UISystem& Of(World& world);

    World& world() const { return *world_; }

    glm::vec2 screenSize() const { return screenSize_; }
    // Lays the canvases out again and raises screenSizeChanged; a size without area is
    // refused and logged.
    void SetScreenSize(glm::vec2 size);
    Event<glm::vec2> screenSizeChanged;

    UICamera& orthographicCamera() { return orthographic_; }
    UICamera& perspectiveCamera() { return perspective_; }

    // Writes the Transforms of every canvas tree (geometry queries never need this; code that
    // reads UI Transforms directly does). Runs in every late update and on a resize.
    void Layout();
    std::vector<UIDrawItem> DrawList() const;
    std::vector<RaycastResult> RaycastAll(glm::vec2 screenPoint) const;

    bool inputEnabled() const { return inputEnabled_; }
    // Switching input off cancels every pointer that is down (up handlers run, no clicks).
    void SetInputEnabled(bool enabled);

    // False when nothing took the press (or input is off).
    bool PointerDown(int pointerId, glm::vec2 position);
    // False when that pointer is not down.
    bool PointerDrag(int pointerId, glm::vec2 position);
    bool PointerUp(int pointerId, glm::vec2 position);
    // A pointer moving without a button: hover only (a drag when it is down).
    void PointerMove(int pointerId, glm::vec2 position);
    void CancelPointers();
    bool isPointerDown(int pointerId) const;
    int pointersDown() const;

    // "Canvas/Panel/btnOk": a canvas (or, failing that, any object) named by the first part,
    // then children by name. Inactive objects are found too; null when nothing matches.
    GameObject* Find(std::string_view path) const;
    // The screen centre of the object's rect; throws std::invalid_argument for a bad path.
    glm::vec2 ScreenCenterOf(std::string_view path) const;
    // A tap at the centre of the named object. True when the tap landed on it (the topmost hit
    // there is it or inside it); the events go wherever the tap lands. Throws for a bad path.
    bool Press(std::string_view path, int pointerId = kHelperPointerId);
    // Down at centre + from, `steps` drags to centre + to, up there. True when the press
    // landed on the object. Throws for a bad path.
    bool Drag(std::string_view path, glm::vec2 from, glm::vec2 to, int steps = 4, int pointerId = kHelperPointerId);

    // Canvases register themselves when they awake.
    void Register(Canvas& canvas);
    void Unregister(Canvas& canvas);
    std::vector<Canvas*> canvases() const;

    void OnLateUpdate(World&) override { Layout(); }

private:
    struct PointerState {
        PointerEventData data;
        bool down = false;
        Ref<GameObject> press;
        Ref<GameObject> drag;
        std::vector<Ref<GameObject>> hovered;
    };

    GameObject& FindOrThrow(std::string_view path) const;
    bool LandsOn(const GameObject& target, glm::vec2 position) const;
    GameObject* Hit(PointerState& state, glm::vec2 position);
    void UpdateHover(PointerState& state, GameObject* target);
    void Release(PointerState& state, GameObject* releasedOver, bool allowClick);

    World* world_;
    glm::vec2 screenSize_{1280, 720};
    UICamera orthographic_{"UICameraOrthographic", true};
    UICamera perspective_{"UICameraPerspective", false};
    std::vector<Ref<Canvas>> canvases_;
    std::map<int, std::shared_ptr<PointerState>> pointers_;
    bool inputEnabled_ = true;
};

}  // namespace kestrel
