#pragma once
// Streams the owner's continuous animation values (walking blend, attack walking) to the
// remote copies. Attacks and stances travel as remote calls, not here.
#include "battle/NetAnimationData.h"
#include "character/BasePlayerComponent.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <string>

namespace kestrel {

class Animator;
class NetworkStream;

class SynchAnimationView : public BasePlayerComponent {
public:
    Ref<Animator> animator;
    NetAnimationData animationData;
    std::int32_t moveTriggerId = 0;
    std::int32_t attackTriggerId = -1;

    const NetAnimationData& AnimationData() const { return animationData; }
    void OnSerializeWrite(NetworkStream& stream);
    void OnSerializeRead(NetworkStream& stream);
    // 0 default_skill, 1 bomb, 2 shortgun, 3 longGun; "" for anything else.
    static std::string GetTriggerMoveParam(std::int32_t id);
    static std::string GetTriggerAttackParam(std::int32_t id);

    void Awake() override;

private:
    Animator* GetAnimator();
};

}  // namespace kestrel
