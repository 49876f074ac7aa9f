/*
 * Looks up the rectangle, canvas and group alpha through the owning object on each call, so
 * changes in the tree need no notification; Awake requests the RectTransform early.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace kestrel {

RectTransform& Graphic::rectTransform() const { return RectTransform::Of(gameObject()); }

Canvas* Graphic::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

float Graphic::drawnAlpha() const { return color_.a * CanvasGroup::AlphaOf(gameObject()); }

void Graphic::Awake() { RectTransform::Of(gameObject()); }

}  // namespace kestrel
