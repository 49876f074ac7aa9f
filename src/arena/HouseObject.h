#pragma once
// A house one can walk into: its roof is hidden while a character is inside (its doors
// decide when) and shown at start.
#include "arena/BaseObjectInMap.h"
#include "platform/core/Ref.h"

namespace kestrel {

class BoxRenderer;
class GameObject;

class HouseObject : public BaseObjectInMap {
public:
    Ref<GameObject> objRoof;
    // The house's drawn box, whose roof the renderer draws (optional).
    Ref<BoxRenderer> roofRenderer;

    bool RoofShown() const;
    void EnableEffect() override;   // hides the roof
    void DisableEffect() override;  // shows it

    void Start() override;

private:
    void ShowRoof(bool shown);
};

}  // namespace kestrel
