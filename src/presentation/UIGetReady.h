#pragma once
// The waiting panel before the battle starts: a pulsing "matching" line, the seconds waited so
// far, up to the start phase's length, and when the zone will start closing if it comes first.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>

namespace kestrel {

class Image;
class Text;

class UIGetReady : public Component {
public:
    int secondTimeStart = 30;
    Ref<Text> txtStartIn;
    Ref<Image> imgBackgroundBlur;
    Ref<Text> txtMatching;
    Ref<Text> txtZone;  // "Zone starts closing in m:ss" until it does

    // The waited time as the panel shows it: "<color=#ACFF00>mm:ss</color>".
    static std::string FormatWaited(int seconds);
    void ShowSeconds(int seconds);

    void Start() override;
    void LateUpdate() override;
};

}  // namespace kestrel
