#pragma once
// The zone on the HUD: before it first moves, the time until it does (and a warning in the last
// seconds); then the time until it stops shrinking, a warning when its edge is about to
// reach the local hero or the hero is outside it, and then an arrow at the screen's edge
// pointing towards safety with the distance left. A line in the feed says when it starts.
// Reads the world's zone (MapScaler) and the local hero; changes nothing.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "presentation/ZoneGuide.h"

#include <functional>
#include <string>

namespace kestrel {

class GameObject;
class Image;
class MapScaler;
class PlayerManager;
class RectTransform;
class Text;

class UIZoneHud : public Component {
public:
    // How far in from the screen's sides and from its top and bottom the arrow keeps, clear of
    // the counters, the minimap and the controls.
    static constexpr float kArrowInsetX = 140;
    static constexpr float kArrowInsetY = 210;
    // Before the zone first moves, the warning counts down its last seconds.
    static constexpr float kCountdownWarnSeconds = 5;
    static constexpr const char* kStartNotice = "The zone is closing in: stay inside the circle";

    Ref<MapScaler> zone;  // found in the world when unset
    Ref<PlayerManager> hero;
    Ref<Text> txtTimer;
    Ref<Text> txtWarning;
    Ref<RectTransform> arrow;         // moved to the screen's edge; hidden while the hero is inside
    Ref<RectTransform> arrowPointer;  // under `arrow`, drawn pointing up, turned towards safety
    Ref<Text> txtArrowDistance;       // under `arrow`, kept on the screen side of the pointer
    Ref<RectTransform> panel;         // the screen-sized rect the arrow moves in (the parent by default)
    // Says something in the feed (the zone started shrinking).
    std::function<void(const std::string&)> notify;

    const ZoneGuide::Reading& reading() const { return reading_; }

    void Start() override;
    void LateUpdate() override;

private:
    MapScaler* Zone();
    void Hide();
    void ShowCountdown();
    ZoneGuide::Reading reading_;
    bool announced_ = false;
};

}  // namespace kestrel
