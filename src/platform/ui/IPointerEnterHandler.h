#pragma once
#include "platform/ui/PointerEventData.h"

namespace kestrel {

// Implemented by a component that takes this pointer event (see UISystem for who receives it).
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};

}  // namespace kestrel
