#pragma once
// The timed effects a character carries (stuns), updated every frame.
#include "character/BasePlayerComponent.h"
#include "combat/BaseAffect.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kestrel {

class PlayerAffects : public BasePlayerComponent {
public:
    std::vector<std::unique_ptr<BaseAffect>> listAffects;

    void AddNewAffect(std::unique_ptr<BaseAffect> affect);
    void RemoveAffect(BaseAffect* affect);
    void ClearAllAffects();
    // Stuns this character for `duration` seconds on behalf of `originId`.
    void Stunned(std::int16_t originId, float duration);
    void OnPlayerDead() override;

    void Update() override;

private:
    std::vector<std::unique_ptr<BaseAffect>> removed_;  // freed after the frame's updates
};

}  // namespace kestrel
