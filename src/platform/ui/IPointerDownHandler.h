#pragma once
#include "platform/ui/PointerEventData.h"

namespace kestrel {

// Implemented by a component that takes this pointer event (see UISystem for who receives it).
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

}  // namespace kestrel
