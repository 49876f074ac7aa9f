#pragma once
// The battle's notification feed (kills, pick-ups) on a fixed set of widgets: each pending
// notification waits for a free widget, in order. Also the red full-screen flash shown when
// the local player stands outside the safe zone.
#include "foundation/SingletonComponent.h"
#include "platform/core/Ref.h"
#include "platform/tween/Tween.h"

#include <deque>
#include <memory>
#include <vector>

namespace kestrel {

class INotifyInGame;
class Image;
class UINotifyItem;

class UIGameNotify : public SingletonComponent<UIGameNotify> {
public:
    static constexpr float kFlashHalfSeconds = 0.2f;
    static constexpr int kFlashHalfCycles = 6;

    std::vector<Ref<UINotifyItem>> objItems;
    int index = 0;
    std::deque<std::shared_ptr<INotifyInGame>> queueNotifies;
    std::deque<Ref<UINotifyItem>> queueItems;
    Ref<Image> imgWarmingBlood;
    // A red edge over the screen when the local hero is hurt: `strength` 0..1 (the share of its
    // health the hit took) sets how strong, and it fades in kHurtSeconds. Optional.
    Ref<Image> imgHurtFlash;
    static constexpr float kHurtSeconds = 0.45f;
    void HurtFlash(float strength);

    void PushNotify(std::shared_ptr<INotifyInGame> notify);
    void WarmingBlood();
    int ShownCount() const;

    void Start() override;
    void Update() override;

private:
    void SetOverlayClear();
    Tween flash_;
    Tween hurt_;
};

}  // namespace kestrel
