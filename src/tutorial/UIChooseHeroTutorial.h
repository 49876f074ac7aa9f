#pragma once
// The hero choice of a new player: one button per hero; a click selects that one (marker
// shown, no more touches on it) and releases the one selected before; confirm hands the
// selected hero on.
#include "foundation/HeroType.h"
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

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
    };
    std::vector<ButtonConfig> chooseButtons;
    int buttonIndex = -1;
    Ref<Button> btnConfirm;
    Event<HeroType> OnClickSelectedHandle;

    static constexpr HeroType kHeroes[] = {HeroType::Tom,   HeroType::Jenny,   HeroType::Guzo,
                                           HeroType::Jubas, HeroType::Copo,    HeroType::Chaipa,
                                           HeroType::Poker, HeroType::Chihiron};

    // Under `parent`: "Hero<Name>" buttons and "BtnConfirm".
    static UIChooseHeroTutorial& Build(RectTransform& parent);

    void OnClickButton(int index);
    void OnClickSeclected();
    // The selected hero (None: nothing selected).
    HeroType Selected() const;

    void Start() override;
};

}  // namespace kestrel
