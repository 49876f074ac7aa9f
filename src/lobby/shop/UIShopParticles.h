#pragma once
// The sparkles of a shop offer: a few stars that rise around its icon, grow, fade and come
// again, each on its own fixed phase (no randomness: the same on every run). The component sits
// on the offer and drives a child "Particles" group; the group is shown only while playing and
// while the graphics preset draws effects (not on Low), so switching the preset takes effect on
// the next frame. The group is the offer's last child, so it draws above the offer's picture.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/vec2.hpp>

#include <vector>

namespace kestrel {

class Image;
class RectTransform;

class UIShopParticles : public Component {
public:
    static constexpr int kCount = 8;
    static constexpr float kPeriod = 1.6f;  // seconds of one star's rise

    // Adds the sparkles around a point of `item` (in its own units from its centre); `phase`
    // (seconds) keeps neighbouring offers from sparkling in step.
    static UIShopParticles& Build(RectTransform& item, glm::vec2 centre, float radius, float phase = 0);

    Ref<RectTransform> rtParticles;
    std::vector<Ref<Image>> sparkles;
    float radius = 70;

    // Switches the effect on or off (what the shop does with a daily box's state).
    void SetPlaying(bool on);
    bool playing() const { return playing_; }
    // On screen: playing and allowed by the graphics preset.
    bool shown() const;

    void Update() override;

private:
    bool EffectsAllowed() const;
    void Place();

    bool playing_ = false;
    float phase_ = 0;
    float clock_ = 0;
};

}  // namespace kestrel
