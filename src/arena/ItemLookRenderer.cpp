/*
 * Draws an item on the map from a few primitive shapes chosen by `kind`. Build defines two
 * helpers, one for colour and one for scaled boxes, and each case calls paint before the shapes
 * that take that colour. Weapons and the disguise show `tint` on one part, while the health pack
 * has fixed colours.
 */
#include "arena/ItemLookRenderer.h"

namespace kestrel {

namespace {

constexpr Color kMetal{0.22f, 0.23f, 0.26f, 1};
constexpr Color kBombBody{0.12f, 0.12f, 0.14f, 1};
constexpr Color kFuse{0.8f, 0.7f, 0.5f, 1};
constexpr Color kPackWhite{0.96f, 0.96f, 0.94f, 1};
constexpr Color kCrossRed{0.9f, 0.1f, 0.15f, 1};
constexpr Color kTrunk{0.45f, 0.3f, 0.15f, 1};

}  // namespace

// Must enclose every shape in Build: the long gun, for example, reaches from z = -0.725 to 0.75 at
// scale 1. A larger part needs wider bounds.
Bounds ItemLookRenderer::localBounds() const {
    const float s = scale;
    return {glm::vec3(-0.8f, 0, -0.8f) * s, glm::vec3(0.8f, 1.4f, 0.8f) * s};
}

void ItemLookRenderer::Build(MeshBuilder& out, const ViewContext&) const {
    const float a = color().a;
    const float s = scale;
    // Multiplies by the component's own alpha so that the whole item fades together: 0.5 on a
    // colour of alpha 0.5 gives 0.25.
    auto paint = [&](Color c) { out.style.color = c.WithAlpha(c.a * a); };
    auto box = [&](glm::vec3 centre, glm::vec3 size) { out.Box(centre * s, size * s); };
    switch (kind) {
        case ItemType::boom:
            paint(kBombBody);
            out.Sphere(glm::vec3(0, 0.4f, 0) * s, glm::vec3(0.32f) * s, 10, 6);
            paint(tint);
            out.Frustum(glm::vec3(0, 0.66f, 0) * s, 0.12f * s, 0.12f * s, 0.1f * s, 8);
            paint(kFuse);
            out.Frustum(glm::vec3(0.03f, 0.76f, 0) * s, 0.035f * s, 0.03f * s, 0.22f * s, 6);
            break;
        case ItemType::longGun:
            paint(kMetal);
            box({0, 0.45f, 0.2f}, {0.12f, 0.12f, 1.1f});   // barrel
            box({0, 0.56f, 0.05f}, {0.08f, 0.1f, 0.35f});  // sight
            paint(tint);
            box({0, 0.4f, -0.5f}, {0.18f, 0.24f, 0.45f});  // stock
            break;
        case ItemType::shortgun:
            paint(kMetal);
            // The barrels are 0.13 wide with centres 0.15 apart, which leaves a gap of 0.02
            // between them.
            box({-0.075f, 0.45f, 0.15f}, {0.13f, 0.13f, 0.7f});
            box({0.075f, 0.45f, 0.15f}, {0.13f, 0.13f, 0.7f});
            paint(tint);
            box({0, 0.4f, -0.35f}, {0.3f, 0.26f, 0.4f});
            break;
        case ItemType::hp:
            paint(kPackWhite);
            box({0, 0.3f, 0}, {0.6f, 0.45f, 0.6f});
            paint(kCrossRed);
            // The pack's top is at 0.3 + 0.225 = 0.525 and the cross spans 0.52 to 0.55, so it
            // stands out instead of sharing the surface.
            box({0, 0.535f, 0}, {0.46f, 0.03f, 0.15f});
            box({0, 0.535f, 0}, {0.15f, 0.03f, 0.46f});
            box({0, 0.3f, -0.305f}, {0.3f, 0.1f, 0.02f});
            box({0, 0.3f, -0.305f}, {0.1f, 0.3f, 0.02f});
            break;
        case ItemType::mischief:
            paint(kTrunk);
            out.Frustum(glm::vec3(0, 0.1f, 0) * s, 0.08f * s, 0.07f * s, 0.35f * s, 6);
            paint(tint);
            out.Frustum(glm::vec3(0, 0.35f, 0) * s, 0.4f * s, 0.0f, 0.85f * s, 8);
            break;
        case ItemType::none:
            break;
    }
}

}  // namespace kestrel
