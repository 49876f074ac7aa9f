/*
 * Combines the settings of the enabled groups on an object and its ancestors, with ForEachGroup
 * doing the walk and each query folding in one setting.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

#include <algorithm>

namespace kestrel {

namespace {
// Calls fn(group) for each enabled group from `object` upwards, until one ignores its parents.
template <class Fn>
void ForEachGroup(const GameObject& object, Fn fn) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            fn(*g);
            // Only noted here, so other groups on the same object still count before the walk
            // ends.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}
}  // namespace

void CanvasGroup::SetAlpha(float alpha) { alpha_ = std::clamp(alpha, 0.0f, 1.0f); }

float CanvasGroup::AlphaOf(const GameObject& object) {
    // Without groups the result stays 1; a group of 0.5 inside another of 0.5 gives 0.25.
    float a = 1;
    ForEachGroup(object, [&](const CanvasGroup& g) { a *= g.alpha(); });
    return a;
}

bool CanvasGroup::BlocksRaycastsOf(const GameObject& object) {
    // Without groups the flag stays true; a single false turns it off.
    bool on = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
    return on;
}

bool CanvasGroup::InteractableOf(const GameObject& object) {
    bool on = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { on = on && g.interactable; });
    return on;
}

}  // namespace kestrel
