#pragma once
// The hero choice of a new player: one card per hero offered (the content's list), with the
// hero's picture and name; a click selects that one (its glow off, the selected frame shown,
// no more touches on it, its picture raised and enlarged) and releases the one selected before;
// confirm hands the selected hero on.
#include "foundation/HeroType.h"
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

namespace kestrel {

class Button;
class GameObject;
class Image;
class RectTransform;

class UIChooseHeroTutorial : public Component {
public:
    struct ButtonConfig {
        int buttonIndex = 0;
        Ref<Button> button;
        HeroType heroType = HeroType::Tom;
        Ref<GameObject> objButtonSelected;
        Ref<Image> uiEffectButton;
        Ref<RectTransform> picture;  // the hero's display, highlighted when selected
    };
    std::vector<ButtonConfig> chooseButtons;
    int buttonIndex = -1;
    Ref<Button> btnConfirm;
    Event<HeroType> OnClickSelectedHandle;

    static constexpr float kHighlightScale = 1.15f;

    // Under `parent`: a "Hero<Name>" button for each of `heroes` and "BtnConfirm"; `avatars`
    // holds the heroes' pictures by hero type - 1 (missing ones: the card shows the name only).
    static UIChooseHeroTutorial& Build(RectTransform& parent, const std::vector<HeroType>& heroes,
                                       const std::vector<std::string>& avatars = {});

    void OnClickButton(int index);
    void OnClickSeclected();
    // The selected hero (None: nothing selected).
    HeroType Selected() const;

    void Start() override;
};

}  // namespace kestrel
