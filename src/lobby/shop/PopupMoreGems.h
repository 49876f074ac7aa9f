#pragma once
// Too few gems: the gem packs with their store prices. Any pack's button hides the popup and
// shows the shop at its gem section (it buys nothing itself); close hides it.
#include "lobby/framework/PopupBase.h"
#include "platform/core/Ref.h"

#include <vector>

namespace kestrel {

class Button;
class RectTransform;
class Text;

class PopupMoreGems : public PopupBase {
public:
    struct Item {
        int id = 0;  // gem pack id
        Ref<Text> tmpGem, tmpPrice;
        Ref<Button> btnBuy;
    };
    Ref<Button> btnClose;
    std::vector<Item> moreGemsItems;

    static PopupMoreGems& Build(RectTransform& container);
    void OnInit(UIManager& owner) override;
    void OnShow() override;
    // A pack's button: the shop at its gem section.
    void ShowGems();
};

}  // namespace kestrel
