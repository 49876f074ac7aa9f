/*
 * Keeps the count of one item on a button. OnUpdateAmount sets it from outside, while a press with
 * at least one left takes one off and reports the use through OnUseItem.
 */
#include "presentation/UIItemButton.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>

namespace kestrel {

void UIItemButton::Awake() {
    amount = 0;
    Refresh();
    if (Button* button = gameObject().GetComponent<Button>())
        button->onClick.Add([self = Ref<UIItemButton>(this)] {
            if (self) self->OnPress();
        });
}

void UIItemButton::Refresh() {
    if (Text* label = txtAmount.get()) label->SetText(fmt::format("{0}/{1}", amount, MAX_ITEM));
}

void UIItemButton::OnUpdateAmount(std::int32_t n) {
    amount = n;
    Refresh();
}

void UIItemButton::OnPress() {
    if (amount <= 0) return;
    // Lowered before the event, so a listener that sets a new amount has the last word.
    --amount;
    Refresh();
    OnUseItem.Invoke(itemType);
}

}  // namespace kestrel
