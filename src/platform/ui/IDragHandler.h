#pragma once
#include "platform/ui/PointerEventData.h"

namespace kestrel {

// Implemented by a component that takes this pointer event (see UISystem for who receives it).
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};

}  // namespace kestrel
