#pragma once
// The home screen's box operations (a component on the home screen): start a box's countdown,
// open a ready box for free, open a box now for gems, show a box's detail panel. Every change
// comes from the backend's answer ("COUNTDOWN_BOX_OPEN", "OPEN_BOX"): on 200 the slot, the
// account mirror and the slot widget take it and an opened box plays in PopupOpenBox; any other
// answer changes nothing but a short message. Not enough gems opens the more-gems popup (a
// message while the shop has none) without asking the backend.
//
// Each operation takes an optional `done`: called once with ok and the backend's answer (for
// scripts; the screen itself needs none).
#include "data/GSBoxData.h"
#include "data/GSOpenBox.h"
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

namespace kestrel {

class PopupOpenBox;
class ScreenHome;
class UIBoxItem;
class UIOpenBox;

class HomeBoxes : public Component {
public:
    using Done = std::function<void(bool ok, nlohmann::json answer)>;

    Ref<ScreenHome> screenHome;
    Ref<UIOpenBox> uiOpenBox;

    // Puts the operations on the home screen: its slots' presses come here, the panel is built.
    static HomeBoxes& Attach(ScreenHome& home);

    void CountdownBox(const GSBoxData& slot, Done done = {});
    void OpenBoxWithTimes(const GSBoxData& slot, Done done = {});
    void OpenBoxWithGem(const GSBoxData& slot, Done done = {});
    void OpenBox(const GSBoxData& slot);
    // A slot pressed: a ready box opens, any other box shows its panel.
    void OnSlotClicked(UIBoxItem& item);

    // Boxes the backend still owes the account (bought or won, never opened): each is opened
    // with the plain box id and shown, one after the other.
    void OpenOwedBoxes(std::vector<int> boxIds, Done done = {});

    // Every box the backend opened (a 200 "OPEN_BOX"), with what was in it.
    Event<const GSOpenBox&> OnOpened;

    // The popup after a 200 "OPEN_BOX" (null when the lobby has no popup template).
    PopupOpenBox* ShowOpened(const GSOpenBox& box);
    std::int64_t Now();

private:
    void Opened(const GSBoxData& slot, const nlohmann::json& reply, Done done, const char* event);
    void Refused(const char* what, const nlohmann::json& answer, Done& done);
    void Redraw(int slot);
};

}  // namespace kestrel
