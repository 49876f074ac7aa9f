#pragma once
// Makes and keeps the floating health bars, in a panel over the battle the size of the target
// canvas. Hidden until the battle starts. Every late update the bars are kept readable in a
// crowd: the local hero's bar first, then the others nearest to it on screen; a bar that would
// overlap one already laid out shows only its health, smaller, moved to the nearest free place
// above or below the bars in its way, in its own column or one beside it, within kMaxCrowdNudge
// of its heights up or down (left where it is when there is none).
#include "foundation/SingletonComponent.h"
#include "platform/core/Ref.h"

#include <functional>
#include <utility>
#include <vector>

namespace kestrel {

class Canvas;
class CanvasGroup;
class PlayerManager;
class RectTransform;
class UIHealth;

class UIHealthMgr : public SingletonComponent<UIHealthMgr> {
public:
    static constexpr float kMaxCrowdNudge = 3.5f;
    static constexpr float kCrowdGap = 2.0f;  // panel units between bars moved apart
    float scale = 0.65f;
    // Builds one bar under its parent (the bar template); none: no bars.
    std::function<UIHealth&(RectTransform& parent)> healthTemplate;
    Ref<RectTransform> healthPanelRect;
    Ref<CanvasGroup> myCanvas;
    Ref<Canvas> canvasTarget;
    float screenWidth = 0;
    float screenHeight = 0;

    // The character's bar, or null (no bar manager in its world, or no bar made).
    static UIHealth* HealthOf(const PlayerManager& player);

    UIHealth* InstantiateHealth(PlayerManager& player);
    void SetVisible(bool visible);
    UIHealth* Find(const PlayerManager& player) const;

    // Lays the shown bars out as described above (done every late update).
    void Declutter();

    void Start() override;
    void LateUpdate() override;

private:
    std::vector<std::pair<Ref<PlayerManager>, Ref<UIHealth>>> bars_;
};

}  // namespace kestrel
