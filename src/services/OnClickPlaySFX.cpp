#include "services/OnClickPlaySFX.h"

#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "services/AudioManager.h"

namespace kestrel {

void OnClickPlaySFX::Awake() {
    Button* found = gameObject().GetComponent<Button>();
    if (!found) {
        Log::Error("OnClickPlaySFX");
        return;
    }
    button = Ref<Button>(found);
    // The button may outlive this component: the handler checks it is still here.
    clickHandler_ = found->onClick.Add([self = Ref<OnClickPlaySFX>(this)] {
        if (!self) return;
        if (AudioManager* audio = AudioManager::Of(self->world()))
            audio->PlaySFX(self->AudioType, self->AudioTime);
    });
}

void OnClickPlaySFX::OnDestroy() {
    if (button && clickHandler_) button->onClick.Remove(clickHandler_);
}

}  // namespace kestrel
