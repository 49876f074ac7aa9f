#pragma once
// One hero's battle template as content: its collider, body and per-weapon attack timings.
//   {"heroType": "Tom", "collider": {"radius": 0.45, "height": 1.8}, "mass": 70,
//    "body": {"height": 1.6, "color": [0.9, 0.3, 0.2]}, "skillOnlyFollowPlayer": false,
//    "attacks": [{"skillType": "bomb", "timeDelay": 0.35, "blendTree": "BT_Attack_Bomb"}, ...]}
#include "character/AttackAnimParam.h"
#include "foundation/HeroType.h"
#include "platform/base/Json.h"

#include <array>
#include <string>
#include <vector>

namespace kestrel {

struct HeroTemplateConfig {
    struct Collider {
        float radius = 0.45f;
        float height = 1.8f;
        bool operator==(const Collider&) const = default;
    };
    struct Body {
        float height = 1.6f;
        std::array<float, 3> color{1, 1, 1};
        bool operator==(const Body&) const = default;
    };

    HeroType heroType = HeroType::None;
    Collider collider;
    float mass = 70;
    Body body;
    std::vector<AttackAnimParam> attacks;

    // The name its builder is registered under: "Hero_" + hero name.
    std::string TemplateName() const;
    bool operator==(const HeroTemplateConfig&) const = default;
};
KESTREL_RECORD(HeroTemplateConfig::Collider, radius, height)
KESTREL_RECORD(HeroTemplateConfig::Body, height, color)
KESTREL_RECORD(HeroTemplateConfig, heroType, collider, mass, body, attacks)

}  // namespace kestrel
