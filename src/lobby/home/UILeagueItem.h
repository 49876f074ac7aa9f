#pragma once
// One check point on the home screen's league strip: its point (normal or reached) and the bar
// towards the next point, filled by the player's trophies between the two.
#include "data/CheckPoint.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class GameObject;
class Image;
class RectTransform;

class UILeagueItem : public Component {
public:
    static constexpr const char* kNormalPointSprite = "lobby/point_normal";
    static constexpr const char* kUnlockPointSprite = "lobby/point_unlock";

    Ref<Image> imgNormalPoint, imgUnlockPoint, imgPointCenter;
    Ref<GameObject> barUI;
    Ref<Image> imgBar;
    CheckPoint checkPoint;
    CheckPoint nextCheckPoint;

    // Builds an item under `parent` (hidden until initialised).
    static UILeagueItem& Build(RectTransform& parent, int index);

    // `next` is an empty record for the last point of the strip.
    void Init(const CheckPoint& point, const CheckPoint& next, int trophies);
    bool reached() const { return reached_; }
    bool barShown() const;
    float barFill() const;

private:
    bool reached_ = false;
};

}  // namespace kestrel
