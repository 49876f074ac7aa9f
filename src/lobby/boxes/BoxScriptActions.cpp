/*
 * Registers two script commands that work the home screen's boxes and answer through the script's
 * reply callback. Both resolve the slot argument to a widget of the live home screen, check that
 * its box allows the request, then pass the widget's record to HomeBoxes. Opening also puts a
 * temporary tapper in the world, because HomeBoxes holds back its answer until the reward popup
 * has closed. A check that fails replies with an error before anything is asked of the backend.
 */
#include "lobby/boxes/BoxScriptActions.h"

#include "data/BoxConfigs.h"
#include "flow/PlayScript.h"
#include "lobby/boxes/HomeBoxes.h"
#include "lobby/boxes/PopupOpenBox.h"
#include "lobby/boxes/UIOpenBox.h"
#include "lobby/framework/UIManager.h"
#include "lobby/home/LobbyLinks.h"
#include "lobby/home/ScreenHome.h"
#include "lobby/home/UIBoxItem.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace kestrel {

namespace {

// Taps the box-opening popup through, as a player looking at each card, until it closes.
class PopupTapper : public Component {
public:
    // The least time between two taps, in seconds. A box with two rewards takes four taps (box,
    // two rewards, Back), so at least 4 x 0.8 = 3.2 s.
    float interval = 0.8f;
    void Update() override {
        UIManager* manager = world().FindObjectOfType<UIManager>();
        PopupOpenBox* popup = manager ? manager->FindPopup<PopupOpenBox>() : nullptr;
        if (!popup) return;
        // Time is added only on frames where a popup is found, so a wait without one does not use
        // up the interval.
        since_ += world().time().deltaTime;
        if (since_ < interval) return;
        bool tapped = false;
        switch (popup->stage()) {
            case PopupOpenBox::Stage::Box:
                tapped = popup->PressOpen();
                break;
            case PopupOpenBox::Stage::Rewards:
                tapped = popup->PressReward();
                break;
            case PopupOpenBox::Stage::Summary:
                tapped = popup->PressBack();
                break;
            default:
                break;
        }
        // Only an accepted tap restarts the wait. While the box breaks open nothing is tapped and
        // since_ keeps growing, so the first reward may be tapped as soon as it appears.
        if (tapped) since_ = 0;
    }

private:
    float since_ = 0;
};

HomeBoxes* Boxes(World& world) {
    UIManager* manager = world.FindObjectOfType<UIManager>();
    ScreenHome* home = manager ? manager->GetScreen<ScreenHome>() : nullptr;
    return home ? home->gameObject().GetComponent<HomeBoxes>() : nullptr;
}

// The slot's widget as the home screen shows it, or null (reply sent).
UIBoxItem* Slot(World& world, const std::vector<std::string>& args, const ScriptActions::Reply& reply) {
    int slot = 0;
    if (!ScriptActions::IntArg(args, 0, 0, BoxConfigs::kSlotCount - 1, slot)) {
        reply(false, ScriptActions::Error("SLOT must be 0, 1 or 2"));
        return nullptr;
    }
    HomeBoxes* boxes = Boxes(world);
    ScreenHome* home = boxes ? boxes->screenHome.get() : nullptr;
    // The argument's range comes from the config's slot count; the screen's own list may be
    // shorter or hold a null, so it is tested before it is used.
    if (!home || std::size_t(slot) >= home->boxItems.size() || !home->boxItems[std::size_t(slot)]) {
        reply(false, ScriptActions::Error("the home screen is not up"));
        return nullptr;
    }
    UIBoxItem* item = home->boxItems[std::size_t(slot)].get();
    if (item->state() == UIBoxItem::State::Empty) {
        reply(false, ScriptActions::Error("slot " + std::to_string(slot) + " holds no box"));
        return nullptr;
    }
    return item;
}

void OpenBox(World& world, const std::vector<std::string>& args, ScriptActions::Reply reply) {
    UIBoxItem* item = Slot(world, args, reply);
    if (!item) return;
    const bool gems = args.size() > 1 && args[1] == "gems";
    // Anything after the slot but the single word "gems" is refused, so a misspelled option does
    // not turn into a free opening.
    if (args.size() > 2 || (args.size() == 2 && !gems))
        return reply(false, ScriptActions::Error("open-box SLOT [gems]"));
    HomeBoxes* boxes = Boxes(world);
    // A ready box opens for free even when "gems" was given, since this flag is tested first
    // below.
    const bool ready = item->state() == UIBoxItem::State::Ready;
    if (!ready && !gems)
        return reply(false, ScriptActions::Error("the box is not ready: open it with gems or wait"));
    // Made only once the checks have passed, so a refused command leaves no tapper behind.
    GameObject& tapperObject = world.CreateObject("PopupTapper");
    tapperObject.AddComponent<PopupTapper>();
    Ref<GameObject> tapper(&tapperObject);
    Ref<HomeBoxes> boxesRef(boxes);
    HomeBoxes::Done done = [reply, tapper, boxesRef](bool ok, nlohmann::json answer) {
        if (GameObject* t = tapper.get()) Destroy(*t);
        UIManager* manager = boxesRef && boxesRef->screenHome ? boxesRef->screenHome->manager.get() : nullptr;
        PopupOpenBox* popup = manager ? manager->FindPopup<PopupOpenBox>() : nullptr;
        // The popup keeps its list of shown rewards after it hides, until the next SetData, so it
        // can still be read here.
        if (ok && popup) {
            nlohmann::json rewards = nlohmann::json::array();
            for (PopupOpenBox::Reward r : popup->shownRewards())
                rewards.push_back(PopupOpenBox::RewardName(r));
            answer["shown"] = rewards;
        }
        reply(ok, std::move(answer));
    };
    // The slot pressed: a ready box opens; any other shows its panel, whose gem button is pressed.
    if (ready) {
        boxes->OpenBoxWithTimes(item->data, std::move(done));
        return;
    }
    boxes->OpenBox(item->data);
    // Hidden at once: OpenBoxWithGem works from the slot's record and does not need the panel.
    if (UIOpenBox* panel = boxes->uiOpenBox.get()) panel->Hide();
    boxes->OpenBoxWithGem(item->data, std::move(done));
}

void StartCountdown(World& world, const std::vector<std::string>& args, ScriptActions::Reply reply) {
    UIBoxItem* item = Slot(world, args, reply);
    if (!item) return;
    if (args.size() != 1) return reply(false, ScriptActions::Error("start-countdown SLOT"));
    HomeBoxes* boxes = Boxes(world);
    boxes->OpenBox(item->data);
    UIOpenBox* panel = boxes->uiOpenBox.get();
    // Read before Hide, while the panel still stands for this box.
    const bool offered = panel && panel->OffersCountdown();
    if (panel) panel->Hide();
    // The panel offers the countdown only while no box counts down.
    if (!offered)
        return reply(false, ScriptActions::Error(item->data.countdown != 0 ? "the countdown already runs"
                                                                           : "another box is counting down"));
    boxes->CountdownBox(item->data,
                        [reply](bool ok, nlohmann::json answer) { reply(ok, std::move(answer)); });
}

}  // namespace

void BoxScriptActions::Register(ScriptActions& actions) {
    actions.Add("open-box", "open-box SLOT [gems]", OpenBox);
    actions.Add("start-countdown", "start-countdown SLOT", StartCountdown);
}

}  // namespace kestrel
