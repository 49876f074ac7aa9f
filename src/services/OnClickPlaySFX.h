#pragma once
// Plays a sound on every click of the button on its object.
#include "foundation/AudioType.h"
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"

namespace kestrel {

class OnClickPlaySFX : public Component {
public:
    kestrel::AudioType AudioType = kestrel::AudioType::click;
    float AudioTime = 0.1f;  // start offset, seconds
    Ref<Button> button;

    void Awake() override;
    void OnDestroy() override;

private:
    EventId clickHandler_ = 0;
};

}  // namespace kestrel
