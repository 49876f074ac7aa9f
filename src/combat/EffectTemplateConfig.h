#pragma once
// One pooled weapon or skill object as content (content/effects.json): which template
// type it stands for, its registered builder name, what it is (kind), its trigger or solid
// shape (the hit area of skill effects) and its looks.
//   {"itemType": "affect_co_co_item", "templateName": "Affect_CoCo", "kind": "coco",
//    "shape": {"kind": "box", "size": [3, 1, 6], "center": [0, 0.5, 3]},
//    "looks": [{"kind": "box", "size": [3, 0.2, 6], "center": [0, 0.1, 3], "color": [1, 0.6, 0.2, 0.6]}]}
#include "foundation/TemplateType.h"
#include "platform/base/Json.h"

#include <array>
#include <string>
#include <vector>

namespace kestrel {

struct EffectShape {
    std::string kind = "none";  // "sphere", "box" or "none"
    float radius = 0.5f;
    std::array<float, 3> size{1, 1, 1};
    std::array<float, 3> center{0, 0, 0};
    bool operator==(const EffectShape&) const = default;
};
KESTREL_RECORD(EffectShape, kind, radius, size, center)

struct EffectLook {
    std::string kind = "sphere";  // "sphere", "box" or "disc"
    std::array<float, 3> size{0.3f, 0.3f, 0.3f};
    std::array<float, 3> center{0, 0, 0};
    std::array<float, 4> color{1, 1, 1, 1};
    bool operator==(const EffectLook&) const = default;
};
KESTREL_RECORD(EffectLook, kind, size, center, color)

struct EffectTemplateConfig {
    TemplateType itemType = TemplateType::none;  // none: a look only (hit and muzzle flashes)
    std::string templateName;
    // longGunBullet, shotgunPellet, bombBall, bombExplosion, coco, smashLong, spray, bull,
    // stunStars or look.
    std::string kind = "look";
    EffectShape shape;
    std::vector<EffectLook> looks;
    std::vector<EffectLook> otherLooks;  // the explosion as others see it (looks: the local player's)
    std::string hitTemplate;             // bullets: the flash where they end
    std::string muzzleTemplate;          // bullets: the flash where they start
    int layer = 0;
    // Bomb ball: body and ground roll-out figures.
    float mass = 1;
    float bounciness = 0;
    float friction = 0;
    float landingKeep = 0.2f;
    float groundDamping = 8;
    bool operator==(const EffectTemplateConfig&) const = default;
};
KESTREL_RECORD(EffectTemplateConfig, itemType, templateName, kind, shape, looks, otherLooks, hitTemplate,
               muzzleTemplate, layer, mass, bounciness, friction, landingKeep, groundDamping)

}  // namespace kestrel
