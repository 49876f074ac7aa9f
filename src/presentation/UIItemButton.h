#pragma once
// A health-pack or disguise button with its "n/3" count. A press with some left uses one at
// once on screen; the character then applies it and sends back the count it holds.
#include "foundation/ItemType.h"
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <cstdint>

namespace kestrel {

class Text;

class UIItemButton : public Component {
public:
    static constexpr std::int32_t MAX_ITEM = 3;

    ItemType itemType = ItemType::none;
    std::int32_t amount = 0;
    Ref<Text> txtAmount;
    Ref<Text> txtShortcut;
    Event<ItemType> OnUseItem;

    void OnUpdateAmount(std::int32_t n);
    // What a press does (the button's click).
    void OnPress();

    void Awake() override;

private:
    void Refresh();
};

}  // namespace kestrel
