#pragma once
// A visibility group over an object and everything below it. Nested groups multiply their
// alpha and AND their flags, up to and including a group that ignores its parents.
// Disabled group components count for nothing. The alpha is only what is drawn: hiding a
// group from the pointer is blocksRaycasts' job (code hides both together).
#include "platform/core/Component.h"

namespace kestrel {

class GameObject;

class CanvasGroup : public Component {
public:
    float alpha() const { return alpha_; }
    void SetAlpha(float alpha);  // clamped to [0, 1]

    bool blocksRaycasts = true;  // false: pointers pass through to what lies beneath
    bool interactable = true;    // false: buttons below take no clicks
    bool ignoreParentGroups = false;

    // What the groups on `object` and above make of it.
    static float AlphaOf(const GameObject& object);
    static bool BlocksRaycastsOf(const GameObject& object);
    static bool InteractableOf(const GameObject& object);

private:
    float alpha_ = 1;
};

}  // namespace kestrel
