/*
 * Flattens the canvas trees into one back-to-front list, used for drawing and, walked backwards,
 * for finding what a pointer touches. Pointer calls take that hit, update the hover chain, then
 * send events to handlers on the hit object or above it. State for a pointer id lives in
 * pointers_; handlers may call back into the system in the middle of an event, so methods hold
 * their own reference to that state while they call out.
 */
#include "platform/ui/UISystem.h"

#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/IDragHandler.h"
#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerEnterHandler.h"
#include "platform/ui/IPointerExitHandler.h"
#include "platform/ui/IPointerUpHandler.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

namespace kestrel {

namespace {

// Runs `call` on every enabled handler H of `object`; true when there was one.
template <class H, class Call>
bool Execute(GameObject* object, Call call) {
    if (!object) return false;
    bool found = false;
    for (Component* c : object->GetComponents<Component>()) {
        auto* handler = dynamic_cast<H*>(c);
        // Enabled is tested as each component's turn comes, so a handler that disables a later one
        // on the same object stops it from running.
        if (!handler || !c->isActiveAndEnabled()) continue;
        found = true;
        try {
            call(*handler);
        } catch (const std::exception& e) {
            Log::Error("[ex] {0}", e.what());
        }
    }
    return found;
}

template <class H>
bool HasHandler(const GameObject& object) {
    for (Component* c : object.GetComponents<Component>()) {
        if (dynamic_cast<H*>(c) && c->isActiveAndEnabled()) return true;
    }
    return false;
}

// The first object from `start` upwards with an enabled handler H.
template <class H>
GameObject* HandlerAbove(GameObject* start) {
    for (Transform* t = start ? &start->transform() : nullptr; t; t = t->parent()) {
        if (HasHandler<H>(t->gameObject())) return &t->gameObject();
    }
    return nullptr;
}

// The event does not bubble further: it runs on the nearest object with the handler, which is
// returned, or null without one.
template <class H, class Call>
GameObject* ExecuteHierarchy(GameObject* start, Call call) {
    GameObject* target = HandlerAbove<H>(start);
    Execute<H>(target, call);
    return target;
}

// One sorting unit: a root canvas, or a nested canvas with overrideSorting, and its graphics in
// hierarchy order.
struct Layer {
    Canvas* canvas;
    int rank;  // 0 camera, 1 overlay
    float cameraDepth;
    const UICamera* camera;
    std::vector<UIDrawItem> items;
};

void Visit(Transform& t, std::size_t layer, Canvas* nearest, bool isLayerRoot, std::vector<Layer>& layers);

void OpenLayer(Transform& root, Canvas& canvas, int rank, float depth, const UICamera* camera,
               std::vector<Layer>& layers) {
    // The layer joins the list before its subtree is visited, so a parent comes before the layers
    // nested in it and stays below them when their orders are equal.
    layers.push_back(Layer{&canvas, rank, depth, camera, {}});
    Visit(root, layers.size() - 1, &canvas, true, layers);
}

// The layer is passed by index, as opening a nested layer can reallocate the vector and leave a
// held reference dangling. `nearest` follows nested canvases, while the layer changes only at one
// with overrideSorting.
void Visit(Transform& t, std::size_t layer, Canvas* nearest, bool isLayerRoot, std::vector<Layer>& layers) {
    GameObject& object = t.gameObject();
    if (!object.activeInHierarchy()) return;
    // The canvas that opened the layer is skipped here; with overrideSorting it would open it
    // again without end.
    if (!isLayerRoot) {
        if (Canvas* c = object.GetComponent<Canvas>()) {
            // A disabled nested canvas hides its whole subtree, including canvases below it.
            if (!c->enabled()) return;
            if (c->overrideSorting) {
                const Layer& parent = layers[layer];
                // The nested layer inherits rank, depth and camera; only its sorting order is its
                // own. They are passed by value, so they survive the push_back that may move
                // `parent`.
                OpenLayer(t, *c, parent.rank, parent.cameraDepth, parent.camera, layers);
                return;
            }
            nearest = c;
        }
    }
    for (Graphic* g : object.GetComponents<Graphic>()) {
        if (!g->isActiveAndEnabled()) continue;
        Layer& l = layers[layer];
        l.items.push_back(UIDrawItem{g, nearest, l.canvas, l.camera, l.canvas->sortingOrder, g->drawnAlpha()});
    }
    for (int i = 0; i < t.childCount(); ++i) Visit(*t.GetChild(i), layer, nearest, false, layers);
}

}  // namespace

UISystem::UISystem(World& world) : world_(&world) {}

UISystem::~UISystem() = default;

UISystem& UISystem::Of(World& world) {
    if (UISystem* system = world.GetSystem<UISystem>()) return *system;
    return world.AddSystem<UISystem>(world);
}

void UISystem::SetScreenSize(glm::vec2 size) {
    // Written as a negated test so that NaN is refused too: every ordering comparison with NaN is
    // false.
    if (!(size.x > 0 && size.y > 0)) {
        Log::Error("Screen size refused: {0} x {1}", size.x, size.y);
        return;
    }
    screenSize_ = size;
    // Listeners of screenSizeChanged see canvases already laid out for the new size.
    Layout();
    screenSizeChanged.Invoke(size);
}

void UISystem::Layout() {
    for (Canvas* c : canvases()) {
        if (c->isRootCanvas()) RectTransform::Of(c->gameObject()).ApplyLayout();
    }
}

std::vector<UIDrawItem> UISystem::DrawList() const {
    std::vector<Layer> layers;
    for (Canvas* c : canvases()) {
        if (!c->isRootCanvas() || c->renderMode == Canvas::RenderMode::WorldSpace) continue;
        if (!c->enabled() || !c->gameObject().activeInHierarchy()) continue;
        const UICamera* camera = c->renderCamera();
        if (camera && !camera->active) continue;
        OpenLayer(c->transform(), *c, camera ? 0 : 1, camera ? camera->depth : 0.0f, camera, layers);
    }
    // Rank decides first, so an overlay canvas of order 0 draws over a camera canvas of order 50.
    // The sort must be stable, since layers that tie rely on their registration and nesting order.
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        if (a.cameraDepth != b.cameraDepth) return a.cameraDepth < b.cameraDepth;
        return a.canvas->sortingOrder < b.canvas->sortingOrder;
    });
    std::vector<UIDrawItem> out;
    for (Layer& l : layers) out.insert(out.end(), l.items.begin(), l.items.end());
    return out;
}

std::vector<RaycastResult> UISystem::RaycastAll(glm::vec2 screenPoint) const {
    std::vector<RaycastResult> hits;
    std::vector<UIDrawItem> items = DrawList();
    // Going backwards puts the topmost hit at the front. The unsigned index is compared before it
    // is decreased, so an empty list ends the loop at once.
    for (std::size_t i = items.size(); i-- > 0;) {
        const UIDrawItem& item = items[i];
        Graphic& g = *item.graphic;
        if (!g.raycastTarget) continue;
        // The nearest canvas decides, not the sorting one: a nested canvas without its own
        // raycaster takes no hits even when the root has one.
        auto* raycaster = item.canvas->gameObject().GetComponent<GraphicRaycaster>();
        if (!raycaster || !raycaster->enabled()) continue;
        if (item.camera && !item.camera->PixelRect(screenSize_).Contains(screenPoint)) continue;
        if (!CanvasGroup::BlocksRaycastsOf(g.gameObject())) continue;
        if (!g.rectTransform().ContainsScreenPoint(screenPoint)) continue;
        hits.push_back(RaycastResult{&g.gameObject(), &g, item.canvas, item.camera, item.sortingOrder, int(i), screenPoint});
    }
    return hits;
}

void UISystem::SetInputEnabled(bool enabled) {
    if (!enabled) CancelPointers();
    inputEnabled_ = enabled;
}

GameObject* UISystem::Hit(PointerState& state, glm::vec2 position) {
    std::vector<RaycastResult> hits = RaycastAll(position);
    state.data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    state.data.pointerCurrentRaycast.screenPosition = position;
    state.data.enterEventCamera = state.data.pointerCurrentRaycast.camera;
    return state.data.pointerCurrentRaycast.gameObject;
}

// Compares the old and new ancestor chains and sends the exits before the enters. Moving from
// Panel/A to Panel/B sends exit to A and enter to B; Panel is in both chains and gets neither. A
// null target leaves everything.
void UISystem::UpdateHover(PointerState& state, GameObject* target) {
    std::vector<GameObject*> now;
    for (Transform* t = target ? &target->transform() : nullptr; t; t = t->parent()) now.push_back(&t->gameObject());
    std::vector<Ref<GameObject>> before = std::move(state.hovered);
    state.hovered.clear();
    // The new chain is stored before any handler runs, so a nested call for this pointer compares
    // against it and does not repeat these events.
    for (GameObject* o : now) state.hovered.emplace_back(o);
    for (const Ref<GameObject>& old : before) {
        GameObject* o = old.get();
        if (o && std::find(now.begin(), now.end(), o) == now.end()) {
            Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(state.data); });
        }
    }
    for (GameObject* o : now) {
        bool was = std::any_of(before.begin(), before.end(), [&](const Ref<GameObject>& r) { return r.get() == o; });
        if (!was) Execute<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(state.data); });
    }
}

// A click needs the press object to be exactly the nearest click handler under the release point.
// A press on one button released over its neighbour gives no click, and neither does a child that
// took the press with only a down handler while its parent handles clicks.
void UISystem::Release(PointerState& state, GameObject* releasedOver, bool allowClick) {
    GameObject* press = state.press.get();
    // Cleared before the handlers run, so a handler that calls PointerUp or CancelPointers does
    // not release this press twice.
    state.down = false;
    state.data.isDown = false;
    state.data.pointerPress = press;
    state.data.pointerDrag = state.drag.get();
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(state.data); });
    // The up handler may have destroyed or deactivated things; look the click target up afterwards.
    press = state.press.get();
    if (allowClick && state.data.eligibleForClick && press && press == HandlerAbove<IPointerClickHandler>(releasedOver)) {
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(state.data); });
    }
    state.press.reset();
    state.drag.reset();
    state.data.pointerPress = nullptr;
    state.data.pointerDrag = nullptr;
}

bool UISystem::PointerDown(int pointerId, glm::vec2 position) {
    if (!inputEnabled_) return false;
    // A new press gets fresh event data, so nothing such as eligibleForClick carries over from the
    // last one; only the hover chain does, to avoid repeated enter events.
    auto state = std::make_shared<PointerState>();
    auto found = pointers_.find(pointerId);
    if (found != pointers_.end()) {
        std::shared_ptr<PointerState> previous = found->second;
        // The previous up of this finger was lost: end that press without a click.
        if (previous->down) Release(*previous, nullptr, false);
        state->hovered = std::move(previous->hovered);
    }
    pointers_[pointerId] = state;
    state->data.pointerId = pointerId;
    state->data.position = position;
    state->data.pressPosition = position;
    GameObject* top = Hit(*state, position);
    state->data.pressEventCamera = state->data.pointerCurrentRaycast.camera;
    UpdateHover(*state, top);
    state->down = true;
    state->data.isDown = true;
    GameObject* pressed = ExecuteHierarchy<IPointerDownHandler>(
        top, [&](IPointerDownHandler& h) { h.OnPointerDown(state->data); });
    if (!pressed) pressed = HandlerAbove<IPointerClickHandler>(top);
    GameObject* drag = HandlerAbove<IDragHandler>(top);
    state->press = Ref<GameObject>(pressed);
    state->drag = Ref<GameObject>(drag);
    state->data.pointerPress = pressed;
    state->data.pointerDrag = drag;
    return pressed || drag;
}

bool UISystem::PointerDrag(int pointerId, glm::vec2 position) {
    auto found = pointers_.find(pointerId);
    if (found == pointers_.end() || !found->second->down) return false;
    std::shared_ptr<PointerState> state = found->second;
    state->data.delta = position - state->data.position;
    state->data.position = position;
    GameObject* over = Hit(*state, position);
    UpdateHover(*state, over);
    if (!state->down) return true;  // released by a hover handler
    // Refreshed from the Refs because a hover handler may have destroyed the objects that the raw
    // pointers in the event data name.
    state->data.pointerPress = state->press.get();
    state->data.pointerDrag = state->drag.get();
    Execute<IDragHandler>(state->drag.get(), [&](IDragHandler& h) { h.OnDrag(state->data); });
    return true;
}

bool UISystem::PointerUp(int pointerId, glm::vec2 position) {
    auto found = pointers_.find(pointerId);
    if (found == pointers_.end() || !found->second->down) return false;
    std::shared_ptr<PointerState> state = found->second;
    state->data.delta = position - state->data.position;
    state->data.position = position;
    GameObject* over = Hit(*state, position);
    UpdateHover(*state, over);
    if (state->down) Release(*state, over, true);
    // A lifted finger leaves its whole chain and loses its entry, but only if the entry is still
    // this state, as a handler may have started a new press under the same id. Negative ids stay
    // in the map.
    if (pointerId >= 0) {
        UpdateHover(*state, nullptr);
        auto again = pointers_.find(pointerId);
        if (again != pointers_.end() && again->second == state) pointers_.erase(again);
    }
    return true;
}

void UISystem::PointerMove(int pointerId, glm::vec2 position) {
    auto found = pointers_.find(pointerId);
    if (found != pointers_.end() && found->second->down) {
        PointerDrag(pointerId, position);
        return;
    }
    if (!inputEnabled_) return;
    std::shared_ptr<PointerState>& slot = pointers_[pointerId];
    if (!slot) slot = std::make_shared<PointerState>();
    std::shared_ptr<PointerState> state = slot;
    state->data.pointerId = pointerId;
    state->data.delta = position - state->data.position;
    state->data.position = position;
    UpdateHover(*state, Hit(*state, position));
}

void UISystem::CancelPointers() {
    // The map is emptied before any handler runs, so handlers that call back find none of these
    // pointers and cannot disturb this loop.
    auto pointers = std::move(pointers_);
    pointers_.clear();
    for (auto& [id, state] : pointers) {
        if (state->down) Release(*state, nullptr, false);
        UpdateHover(*state, nullptr);
    }
}

bool UISystem::isPointerDown(int pointerId) const {
    auto found = pointers_.find(pointerId);
    return found != pointers_.end() && found->second->down;
}

int UISystem::pointersDown() const {
    return int(std::count_if(pointers_.begin(), pointers_.end(), [](const auto& p) { return p.second->down; }));
}

// "Canvas/Panel/btnOk" splits into "Canvas" and "Panel/btnOk". Root canvases are searched first,
// then nested ones, then the world's objects, so a root canvas wins over others of the same name.
// An empty path or a leading slash gives null.
GameObject* UISystem::Find(std::string_view path) const {
    std::size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (first.empty()) return nullptr;
    GameObject* root = nullptr;
    std::vector<Canvas*> all = canvases();
    for (Canvas* c : all) {
        if (c->isRootCanvas() && c->gameObject().name == first) {
            root = &c->gameObject();
            break;
        }
    }
    if (!root) {
        for (Canvas* c : all) {
            if (c->gameObject().name == first) {
                root = &c->gameObject();
                break;
            }
        }
    }
    if (!root) root = world_->Find(first, true);
    if (!root || rest.empty()) return root;
    Transform* t = root->transform().Find(rest);
    return t ? &t->gameObject() : nullptr;
}

GameObject& UISystem::FindOrThrow(std::string_view path) const {
    GameObject* object = Find(path);
    if (!object) throw std::invalid_argument("no UI object at \"" + std::string(path) + "\"");
    return *object;
}

glm::vec2 UISystem::ScreenCenterOf(std::string_view path) const {
    GameObject& object = FindOrThrow(path);
    auto* rt = object.GetComponent<RectTransform>();
    if (!rt) throw std::invalid_argument("\"" + std::string(path) + "\" has no RectTransform");
    return rt->screenCenter();
}

bool UISystem::LandsOn(const GameObject& target, glm::vec2 position) const {
    std::vector<RaycastResult> hits = RaycastAll(position);
    return !hits.empty() && hits.front().gameObject->transform().IsChildOf(target.transform());
}

bool UISystem::Press(std::string_view path, int pointerId) {
    GameObject& target = FindOrThrow(path);
    glm::vec2 at = ScreenCenterOf(path);
    // Asked before any event goes out, since handlers may move, hide or destroy the target.
    bool landed = LandsOn(target, at);
    PointerDown(pointerId, at);
    PointerUp(pointerId, at);
    return landed;
}

bool UISystem::Drag(std::string_view path, glm::vec2 from, glm::vec2 to, int steps, int pointerId) {
    GameObject& target = FindOrThrow(path);
    glm::vec2 center = ScreenCenterOf(path);
    bool landed = LandsOn(target, center + from);
    PointerDown(pointerId, center + from);
    steps = std::max(steps, 1);
    for (int k = 1; k <= steps; ++k) {
        // With from (0, 0), to (0, 80) and 4 steps, the drags go to 20, 40, 60 and 80 above the
        // centre. The centre is read once, so the path stays put if the object moves with the
        // pointer.
        float t = float(k) / float(steps);
        PointerDrag(pointerId, center + from * (1 - t) + to * t);
    }
    PointerUp(pointerId, center + to);
    return landed;
}

// Registering twice changes nothing, so a canvas keeps its first place in the order that settles
// drawing ties. Entries of destroyed canvases are dropped on the way.
void UISystem::Register(Canvas& canvas) {
    std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
    for (const Ref<Canvas>& r : canvases_) {
        if (r.get() == &canvas) return;
    }
    canvases_.emplace_back(&canvas);
}

void UISystem::Unregister(Canvas& canvas) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r || r.get() == &canvas; });
}

std::vector<Canvas*> UISystem::canvases() const {
    std::vector<Canvas*> out;
    for (const Ref<Canvas>& r : canvases_) {
        if (r && !r->destroying()) out.push_back(r.get());
    }
    return out;
}

}  // namespace kestrel
