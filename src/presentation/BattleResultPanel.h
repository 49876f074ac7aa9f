#pragma once
// The end of a battle for the local player: a plain panel over everything saying whether it
// won or lost (the rank and the killer), with "Play again" and "Quit". Hidden until shown.
// Built as the root canvas "UIResult"; its buttons are "UIResult/Panel/BtnPlayAgain" and
// "UIResult/Panel/BtnQuit".
#include "foundation/HeroType.h"
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>

namespace kestrel {

class CanvasGroup;
class Text;
class World;

class BattleResultPanel : public Component {
public:
    static constexpr int kSortingOrder = 30;

    Ref<CanvasGroup> group;
    Ref<Text> txtTitle;
    Ref<Text> txtDetail;
    Event<> OnPlayAgain;
    Event<> OnQuit;

    static BattleResultPanel& Build(World& world);

    // "Defeated by <killer>" when the killer is known (not the zone, not a leaver).
    void ShowDefeat(int rank, const std::string& killerName);
    void ShowVictory(HeroType hero);
    void Hide();
    bool IsShown() const;
    bool IsVictory() const { return victory_; }
    std::string Title() const;
    std::string Detail() const;

    // Enter plays again while the panel is up; true when it did.
    bool PlayAgain();
    bool Quit();

private:
    void Show(bool victory, std::string title, std::string detail);
    bool victory_ = false;
};

}  // namespace kestrel
