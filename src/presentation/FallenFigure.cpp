#include "presentation/FallenFigure.h"

#include "character/PlayerManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/visual/DiscRenderer.h"
#include "platform/visual/FigureRenderer.h"

#include <algorithm>

namespace kestrel {

GameObject* FallenFigure::Spawn(PlayerManager& hero) {
    const Transform& body = hero.TransBody();
    const FigureRenderer* figure = body.gameObject().GetComponentInChildren<FigureRenderer>(true);
    if (!figure) return nullptr;
    World& world = hero.world();
    GameObject& object = world.CreateObject("Fallen " + hero.gameObject().name);
    object.layer = figure->gameObject().layer;
    object.transform().SetPosition(figure->transform().position());
    object.transform().SetRotation(figure->transform().rotation());

    auto& copy = object.AddComponent<FigureRenderer>();
    copy.shape = figure->shape;
    copy.height = figure->height;
    copy.radius = figure->radius;
    copy.headColor = figure->headColor;
    copy.stance = WeaponStance::None;  // the weapon is dropped
    copy.weaponColor = figure->weaponColor;
    copy.outline = figure->outline;
    copy.outlineColor = figure->outlineColor;
    copy.outlineWidth = figure->outlineWidth;
    copy.sortingOrder = figure->sortingOrder;
    // Alpha is forced to 1, so a hero drawn partly transparent at that moment still leaves a solid
    // copy.
    copy.SetColor(figure->color().WithAlpha(1));
    const Animator* animator = figure->gameObject().GetComponent<Animator>();
    if (animator && animator->controller()) {
        auto& fall = object.AddComponent<Animator>(animator->sharedController());
        const int reaction = fall.GetLayerIndex("Reaction");
        // A controller without this layer gives a negative index; the copy then appears without
        // the fall and is still removed on time.
        if (reaction >= 0) fall.Play("Die", reaction);
    }

    GameObject& ringObject = world.CreateObject("Fallen ring");
    ringObject.layer = object.layer;
    ringObject.transform().SetParent(&object.transform(), false);
    ringObject.transform().SetLocalPosition({0, 0.05f, 0});
    auto& ring = ringObject.AddComponent<DiscRenderer>();
    ring.radius = 0.6f;
    ring.innerRadius = 0.45f;
    ring.sortingOrder = -1;  // on the ground, under standing things
    const Color c = figure->color();
    // Mixes the figure's colour halfway to white: a channel of 0.2 becomes 0.6, so a dark hero
    // still gets a visible ring.
    ring.SetColor(Color{0.5f + c.r * 0.5f, 0.5f + c.g * 0.5f, 0.5f + c.b * 0.5f, 0.9f});

    auto& fallen = object.AddComponent<FallenFigure>();
    fallen.ring = Ref<DiscRenderer>(&ring);
    Destroy(object, kSeconds);
    return &object;
}

void FallenFigure::Update() {
    age_ += world().time().deltaTime;
    if (DiscRenderer* r = ring.get()) {
        const float t = std::min(1.0f, age_ / kRingSeconds);
        r->radius = 0.6f + (kRingRadius - 0.6f) * t;
        // The band thins as it spreads: the inner edge goes from 0.75 of the radius, matching the
        // 0.45 over 0.6 set in Spawn, to 0.95. At 0.3 s t is 0.5, giving radius 1.6, inner radius
        // 1.36 and alpha 0.45.
        r->innerRadius = r->radius * (0.75f + 0.2f * t);
        r->SetColor(r->color().WithAlpha(0.9f * (1 - t)));
        if (t >= 1) r->SetEnabled(false);
    }
}

}  // namespace kestrel
