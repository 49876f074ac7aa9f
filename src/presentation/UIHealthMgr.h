#pragma once
// Makes and keeps the floating health bars, in a panel over the battle the size of the target
// canvas. Hidden until the battle starts.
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

    void Start() override;

private:
    std::vector<std::pair<Ref<PlayerManager>, Ref<UIHealth>>> bars_;
};

}  // namespace kestrel
