/*
 * Runs the shrinking battle zone: a trigger sphere that tells characters whether they are inside,
 * with separate objects to show it. Build creates everything disabled or hidden, Initiate places
 * it and starts the clock, and Update feeds a falling radius to SetRadius, which keeps sphere,
 * disc and edge in step. The trigger callbacks keep listColliders, so a character is told of a
 * change only when it really crosses the boundary.
 */
#include "arena/MapScaler.h"

#include "arena/ZoneEdgeRenderer.h"
#include "battle/GameManager.h"
#include "character/PlayerManager.h"
#include "foundation/KestrelConfig.h"
#include "foundation/TagContant.h"
#include "foundation/Util.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/SphereCollider.h"
#include "platform/visual/DiscRenderer.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace kestrel {

namespace {

// Null for colliders without the player tag, and for tagged ones whose own object has no
// PlayerManager.
PlayerManager* CharacterOf(Collider& collider) {
    if (!collider.CompareTag(TagContant::PLAYER)) return nullptr;
    return collider.gameObject().GetComponent<PlayerManager>();
}

// A disc in the object's x-y plane, the object turned to lay it on the ground, so that a
// scale of (r, r, 1) gives it radius r times `radius`.
GameObject& FlatDisc(Scene& scene, const char* name, float radius, float innerRadius, Color color,
                     int order) {
    GameObject& object = scene.CreateObject(name);
    object.transform().SetEulerAngles({90.0f, 0.0f, 0.0f});
    auto& disc = object.AddComponent<DiscRenderer>();
    disc.axis = MeshBuilder::Axis::Z;
    disc.radius = radius;
    disc.innerRadius = innerRadius;
    disc.segments = 96;
    disc.sortingOrder = order;
    disc.SetColor(color);
    return object;
}

}  // namespace

MapScaler& MapScaler::Build(Scene& scene, float scale) {
    GameObject& zone = scene.CreateObject("MapScaler");
    zone.transform().SetLocalScale(glm::vec3(scale));
    auto& sphere = zone.AddComponent<SphereCollider>(1.0f);
    sphere.SetTrigger(true);
    sphere.SetEnabled(false);  // nobody is inside or outside before the centre is known
    auto& scaler = zone.AddComponent<MapScaler>();
    scaler.cacheCollder = Ref<SphereCollider>(&sphere);
    // The safe area shows as a faint disc with a bright edge.
    // The safe disc keeps the zone's place, radius and shown state, but is not drawn: its faint
    // tint lay over the whole view and cost a full-screen blended pass every frame, while the
    // edge's wall and the red ground outside already show where safety is.
    GameObject& mask = FlatDisc(scene, "ZoneMask", scale, 0, {0.35f, 0.75f, 1.0f, 0.06f}, -3);
    mask.GetComponent<DiscRenderer>()->SetEnabled(false);
    scaler.outlineMask = mask.ref();
    scaler.outline =
        FlatDisc(scene, "ZoneOutline", scale, scale * 0.985f, {1.0f, 0.3f, 0.25f, 0.9f}, -2).ref();
    // The edge object is not scaled, so its radius is given in world units: the zone's scale times
    // the sphere's radius.
    GameObject& edge = scene.CreateObject("ZoneEdge");
    edge.AddComponent<ZoneEdgeRenderer>().radius = scale * scaler.MAX_SCALE;
    scaler.edge = edge.ref();
    scaler.SetZoneVisible(false);
    return scaler;
}

// When the game finishes the zone freezes: Update stops, and with isActive false IsContain accepts
// any position. The handler holds a Ref because the zone may be gone by the time the event fires.
void MapScaler::Start() {
    if (GameManager* conductor = world().FindObjectOfType<GameManager>(true)) {
        Ref<MapScaler> self(this);
        conductor->OnGameFinished.Add([self] {
            if (MapScaler* zone = self.get()) {
                zone->isActive = false;
                zone->SetEnabled(false);
            }
        });
    }
}

void MapScaler::SetZoneVisible(bool visible) {
    if (GameObject* o = outline.get()) o->SetActive(visible);
    if (GameObject* m = outlineMask.get()) m->SetActive(visible);
    if (GameObject* e = edge.get()) e->SetActive(visible);
}

// The visuals are not children of the zone, so each is moved on its own. The sphere is enabled
// only once position and radius are set, otherwise characters would be tested against a stale
// place. isActive comes last, so an exception on the way leaves the zone idle.
void MapScaler::Initiate(glm::vec3 c) {
    try {
        const glm::vec3 at{c.x, OFFER_Y, c.z};
        transform().SetPosition(at);
        if (GameObject* o = outline.get()) o->transform().SetPosition(at);
        if (GameObject* m = outlineMask.get()) m->transform().SetPosition(at);
        if (GameObject* e = edge.get()) e->transform().SetPosition(at);
        KestrelConfig* config = KestrelConfig::Of(world());
        // Stands in when the world has no config; it must live as long as the settings reference
        // that may point to it.
        KestrelConfig defaults;
        const KestrelConfig& settings = config ? *config : defaults;
        MIN_SCALE = settings.MIN_SIZE_OUTLINE;
        // A centre farther out needs a larger start to cover the same map. A centre at x 30, z 40
        // lies about 50 from the origin, which adds 5 and turns a MAX_SCALE of 20 into 25.
        MAX_SCALE += static_cast<float>(std::nearbyint(glm::length(at) / 10.0f));
        defaultScale = glm::vec3(MAX_SCALE, MAX_SCALE, 1.0f);
        // The outline gets its size here and is not touched by SetRadius, so it keeps marking the
        // starting range.
        if (GameObject* o = outline.get()) o->transform().SetLocalScale(defaultScale);
        SECOND_TIME_DURATION = settings.DURATION_SCALE_MAP;
        timer = 0;
        SetRadius(MAX_SCALE);
        if (SphereCollider* sphere = cacheCollder.get()) sphere->SetEnabled(true);
        isActive = true;
    } catch (const std::exception& e) {
        Util::Loged(e);
    }
}

// The radius is in the zone's local units. With a zone scale of 2 and a radius of 10, the sphere
// reaches 20, the disc (built with radius 2) is scaled by 10 to 20, and the edge is given 20
// directly.
void MapScaler::SetRadius(float radius) {
    progress = radius;
    if (SphereCollider* sphere = cacheCollder.get()) sphere->SetRadius(radius);
    if (GameObject* m = outlineMask.get()) m->transform().SetLocalScale({radius, radius, 1.0f});
    if (GameObject* e = edge.get()) {
        if (auto* line = e->GetComponent<ZoneEdgeRenderer>())
            line->radius = radius * transform().lossyScale().x;
    }
}

// World radius of the sphere. A missing sphere or a non-finite product yields 1, so callers always
// get a usable number.
float MapScaler::GetMapRange() const {
    SphereCollider* sphere = cacheCollder.get();
    if (!sphere) return 1;
    const float range = transform().lossyScale().x * sphere->radius();
    return std::isfinite(range) ? range : 1.0f;
}

// Height is ignored: only x and z are compared, and a point exactly on the boundary counts as
// outside.
bool MapScaler::IsContain(glm::vec3 position) const {
    if (!isActive) return true;
    const glm::vec3 centre = transform().position();
    return glm::distance(glm::vec2(centre.x, centre.z), glm::vec2(position.x, position.z)) < GetMapRange();
}

void MapScaler::Update() {
    if (GameObject* e = edge.get()) {
        // The edge pulses about once a second, so it reads as the thing to watch.
        glowTime_ += world().time().deltaTime;
        if (auto* line = e->GetComponent<ZoneEdgeRenderer>())
            line->glow = 0.5f + 0.5f * std::sin(glowTime_ * 6.2831853f * 1.2f);
    }
    if (!isActive) return;
    timer += world().time().deltaTime;
    // With MAX_SCALE 25, a duration of 60 and MIN_SCALE 1, the radius is 12.5 after 30 seconds and
    // reaches the minimum at 57.6. The clamp keeps the last step from going below it.
    const float r = MAX_SCALE * (1.0f - timer / SECOND_TIME_DURATION);
    SetRadius(std::max(r, MIN_SCALE));
    if (r <= MIN_SCALE) isActive = false;
}

// Stay events repeat while a collider is inside, so one already listed returns at once and its
// character is told only on first entry. Refs to destroyed colliders are dropped when a new one
// arrives.
void MapScaler::Enter(Collider& other) {
    for (auto& c : listColliders) {
        if (c.get() == &other) return;
    }
    std::erase_if(listColliders, [](const Ref<Collider>& c) { return !c; });
    listColliders.emplace_back(&other);
    if (PlayerManager* character = CharacterOf(other)) character->SetOutsideMap(false);
}

void MapScaler::OnTriggerEnter(Collider& other) {
    Enter(other);
}
// Also registers a collider whose first report is a stay and not an enter.
void MapScaler::OnTriggerStay(Collider& other) {
    Enter(other);
}

// A collider that was never listed is ignored. Dead or inactive characters leave the list but are
// not marked as outside, so they are not put under the zone's damage.
void MapScaler::OnTriggerExit(Collider& other) {
    auto it = std::find_if(listColliders.begin(), listColliders.end(),
                           [&](const Ref<Collider>& c) { return c.get() == &other; });
    if (it == listColliders.end()) return;
    listColliders.erase(it);
    if (PlayerManager* character = CharacterOf(other)) {
        if (!character->IsDead && character->gameObject().activeInHierarchy()) character->SetOutsideMap(true);
    }
}

}  // namespace kestrel
