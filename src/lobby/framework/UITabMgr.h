#pragma once
// A row of tabs over their pages: on start it selects the tab whose id is tabDefault (as if
// clicked); a click deselects the previous button, hides the previous page and shows the page
// with the clicked tab's id ("Error, missing tab content :{0}" when there is none).
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <vector>

namespace kestrel {

class UITabButton;
class UITabContent;

class UITabMgr : public Component {
public:
    std::uint8_t tabDefault = 0;
    std::vector<Ref<UITabButton>> tabButtons;
    std::vector<Ref<UITabContent>> tabContents;
    Ref<UITabButton> lastTabButton;
    Ref<UITabContent> lastTabContent;

    void Start() override;

private:
    void OnTabClicked(UITabButton& button);
};

}  // namespace kestrel
