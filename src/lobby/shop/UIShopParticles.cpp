#include "lobby/shop/UIShopParticles.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIKit.h"
#include "platform/visual/GraphicsQuality.h"

#include <cmath>
#include <numbers>

namespace kestrel {

namespace {
constexpr Color kSparkle{1, 0.9f, 0.45f, 1};
constexpr float kSize = 26;
}  // namespace

UIShopParticles& UIShopParticles::Build(RectTransform& item, glm::vec2 centre, float radius, float phase) {
    using namespace UIKit;
    UIShopParticles& fx = item.gameObject().AddComponent<UIShopParticles>();
    RectTransform& group = Child(item, "Particles", {0.5f, 0.5f}, centre, {2 * radius, 2 * radius});
    // The offer's last child: the stars draw over its icon and labels, and popups over them.
    fx.rtParticles = group;
    fx.radius = radius;
    fx.phase_ = fx.clock_ = phase;
    for (int i = 0; i < kCount; ++i) {
        Image& star =
            AddImage(Child(group, "Sparkle" + std::to_string(i), {0.5f, 0.5f}, {0, 0}, {kSize, kSize}),
                     kSparkle, "ui/star", false);
        fx.sparkles.emplace_back(&star);
    }
    group.gameObject().SetActive(false);
    return fx;
}

void UIShopParticles::SetPlaying(bool on) {
    playing_ = on;
    if (!on) clock_ = phase_;
    if (rtParticles) rtParticles->gameObject().SetActive(shown());
    Place();
}

bool UIShopParticles::EffectsAllowed() const {
    const GraphicsQuality* quality = world().GetService<GraphicsQuality>();
    return !quality || quality->preset().effects;
}

bool UIShopParticles::shown() const {
    return playing_ && EffectsAllowed();
}

void UIShopParticles::Update() {
    const bool show = shown();
    if (rtParticles && rtParticles->gameObject().activeSelf() != show)
        rtParticles->gameObject().SetActive(show);
    if (!show) return;
    clock_ += world().time().deltaTime;
    Place();
}

void UIShopParticles::Place() {
    // Star i starts i/kCount of a period after star 0, at its own angle around the icon (the
    // golden angle spreads them evenly), rises by a radius, swells and fades out at the top.
    constexpr float kGolden = 2.39996323f;
    for (std::size_t i = 0; i < sparkles.size(); ++i) {
        Image* star = sparkles[i].get();
        if (!star) continue;
        float phase = std::fmod(clock_ / kPeriod + float(i) / float(sparkles.size()), 1.0f);
        const float angle = float(i) * kGolden;
        const float swell = std::sin(phase * std::numbers::pi_v<float>);
        RectTransform& rt = RectTransform::Of(star->gameObject());
        rt.SetAnchoredPosition({std::cos(angle) * radius * (0.55f + 0.35f * phase),
                                std::sin(angle) * radius * 0.4f - radius * 0.5f + radius * phase});
        rt.transform().SetLocalScale(glm::vec3(0.3f + 0.7f * swell));
        star->SetColor(kSparkle.WithAlpha(swell));
    }
}

}  // namespace kestrel
