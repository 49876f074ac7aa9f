/*
 * Switches a house's roof on and off, driving both the roof object and the box renderer's own
 * roof, either of which may be missing.
 */
#include "arena/HouseObject.h"

#include "platform/core/GameObject.h"
#include "platform/visual/BoxRenderer.h"

namespace kestrel {

void HouseObject::ShowRoof(bool shown) {
    if (GameObject* roof = objRoof.get()) roof->SetActive(shown);
    if (BoxRenderer* box = roofRenderer.get()) box->SetRoofVisible(shown);
}

// Asks the renderer first and the object second; with neither, the roof counts as shown.
bool HouseObject::RoofShown() const {
    if (BoxRenderer* box = roofRenderer.get()) return box->roofVisible();
    if (GameObject* roof = objRoof.get()) return roof->activeSelf();
    return true;
}

void HouseObject::EnableEffect() { ShowRoof(false); }
void HouseObject::DisableEffect() { ShowRoof(true); }
void HouseObject::Start() { ShowRoof(true); }

}  // namespace kestrel
