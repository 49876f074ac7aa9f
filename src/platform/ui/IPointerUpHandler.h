#pragma once
#include "platform/ui/PointerEventData.h"

namespace kestrel {

// Implemented by a component that takes this pointer event (see UISystem for who receives it).
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

}  // namespace kestrel
