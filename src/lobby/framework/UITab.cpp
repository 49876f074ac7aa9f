/*
 * Connects tab buttons to their pages through events. Click raises OnClickHandle first, so the
 * manager deselects the old button and swaps the pages, and selects the pressed button last. Start
 * therefore subscribes to the buttons before it clicks the default one; in the other order that
 * click would open no page.
 */
#include "lobby/framework/UITabButton.h"
#include "lobby/framework/UITabContent.h"
#include "lobby/framework/UITabMgr.h"

#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace kestrel {

void UITabButton::Awake() {
    if (!button) button = gameObject().GetComponent<Button>();
    if (Button* b = button.get()) {
        Ref<UITabButton> self(this);
        b->onClick.Add([self] {
            if (self) self->Click();
        });
    }
}

void UITabButton::Click() {
    OnClickHandle.Invoke(*this);
    IsSelected(true);
}

void UITabButton::IsSelected(bool selected) {
    selected_ = selected;
    if (Button* b = button.get()) b->interactable = !selected;
}

void UITabMgr::Start() {
    Ref<UITabMgr> self(this);
    for (const Ref<UITabButton>& tab : tabButtons) {
        if (!tab) continue;
        tab->OnClickHandle.Add([self](UITabButton& clicked) {
            if (self) self->OnTabClicked(clicked);
        });
    }
    // The first button with the default id wins; without a match no tab is opened.
    for (const Ref<UITabButton>& tab : tabButtons) {
        if (tab && tab->tabId == tabDefault) {
            tab->Click();
            break;
        }
    }
}

void UITabMgr::OnTabClicked(UITabButton& button) {
    if (UITabButton* previous = lastTabButton.get(); previous && previous != &button)
        previous->IsSelected(false);
    lastTabButton = button;
    if (UITabContent* previous = lastTabContent.get()) previous->OnHideTab();
    // Cleared before the search, so that an id without a page leaves no old page to be hidden
    // again on the next click.
    lastTabContent = nullptr;
    for (const Ref<UITabContent>& content : tabContents) {
        if (content && content->GetId() == button.tabId) {
            lastTabContent = content;
            content->OnShowTab();
            return;
        }
    }
    Log::Error("Error, missing tab content :{0}", int(button.tabId));
}

}  // namespace kestrel
