#pragma once
#include "platform/ui/PointerEventData.h"

namespace kestrel {

// Implemented by a component that takes this pointer event (see UISystem for who receives it).
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

}  // namespace kestrel
