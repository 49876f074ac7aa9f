#pragma once
// One tab's page; screens derive their pages from it (the base show and hide do nothing).
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <cstdint>

namespace kestrel {

class CanvasGroup;

class UITabContent : public Component {
public:
    std::uint8_t tabId = 0;
    Ref<CanvasGroup> canvasGroup;

    virtual std::uint8_t GetId() const { return tabId; }
    virtual void OnHideTab() {}
    virtual void OnShowTab() {}
};

}  // namespace kestrel
