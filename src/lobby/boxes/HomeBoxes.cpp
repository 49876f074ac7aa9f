/*
 * Turns a press on a box slot into a backend request and carries the reply to the account mirror,
 * the slot widget and the opening popup. Free and paid openings meet in Opened; owed boxes belong
 * to no slot and run as their own chain, one request after another. The reply callbacks hold the
 * component through a Ref, since the screen may be gone by then, and look up the mirror and
 * configs afresh. The caller's Done is moved along this path until Answer uses it up.
 */
#include "lobby/boxes/HomeBoxes.h"

#include "data/BoxConfigs.h"
#include "gameserver/GSBoxMgrAPI.h"
#include "gameserver/UIDataMgr.h"
#include "lobby/boxes/PopupOpenBox.h"
#include "lobby/boxes/UIOpenBox.h"
#include "lobby/framework/DialogManager.h"
#include "lobby/framework/UIManager.h"
#include "lobby/home/LobbyLinks.h"
#include "lobby/home/ScreenHome.h"
#include "lobby/home/UIBoxItem.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "services/AnalyticsManager.h"

#include <fmt/format.h>

namespace kestrel {

namespace {
UIDataMgr* Mirror(World& world) {
    return LobbyLinks::Registered<UIDataMgr>(world);
}
BoxConfigs* Configs(World& world) {
    UIDataMgr* m = Mirror(world);
    return m ? m->boxConfigs.get() : nullptr;
}
// The callback is moved out and the caller's variable emptied before the call, so a second Answer
// on the same variable does nothing, even from inside the callback.
void Answer(HomeBoxes::Done& done, bool ok, nlohmann::json answer) {
    if (!done) return;
    auto d = std::move(done);
    done = nullptr;
    d(ok, std::move(answer));
}
}  // namespace

HomeBoxes& HomeBoxes::Attach(ScreenHome& home) {
    HomeBoxes& boxes = home.gameObject().AddComponent<HomeBoxes>();
    boxes.screenHome = home;
    UIOpenBox& panel = UIOpenBox::Build(RectTransform::Of(home.gameObject()));
    panel.boxes = boxes;
    boxes.uiOpenBox = panel;
    // The slots' handlers hold a Ref, so a press after the component has gone is ignored.
    Ref<HomeBoxes> self(&boxes);
    for (auto& item : home.boxItems)
        if (item)
            item->onClick = [self](UIBoxItem& pressed) {
                if (self) self->OnSlotClicked(pressed);
            };
    return boxes;
}

std::int64_t HomeBoxes::Now() {
    return LobbyLinks::Now(world());
}

void HomeBoxes::OnSlotClicked(UIBoxItem& item) {
    switch (item.state()) {
        case UIBoxItem::State::Ready:
            OpenBoxWithTimes(item.data);
            break;
        case UIBoxItem::State::Open:
        case UIBoxItem::State::Available:
            OpenBox(item.data);
            break;
        case UIBoxItem::State::Empty:
            break;
    }
}

void HomeBoxes::OpenBox(const GSBoxData& slot) {
    BoxConfigs* configs = Configs(world());
    const BoxData* kind = configs ? configs->GetBoxData(slot.boxId) : nullptr;
    // Without the box's config there is nothing to fill the panel with, so the press has no
    // effect.
    if (!kind || !uiOpenBox) return;
    uiOpenBox->Show(slot, *kind);
}

void HomeBoxes::Redraw(int slot) {
    ScreenHome* home = screenHome.get();
    BoxConfigs* configs = Configs(world());
    if (!home || slot < 0 || slot >= int(home->boxItems.size()) || !home->boxItems[std::size_t(slot)]) return;
    // Without configs the slot is drawn from a record of zeros that carries only its number.
    GSBoxData record = configs ? configs->GetGSBoxData(slot) : GSBoxData{0, slot, 0, false};
    home->boxItems[std::size_t(slot)]->Init(record, configs ? configs->GetBoxData(record.boxId) : nullptr,
                                            home->boxAnimationTimes);
}

// `what` starts both messages: "Opening the box" gives the toast "Opening the box was refused".
void HomeBoxes::Refused(const char* what, const nlohmann::json& answer, Done& done) {
    Log::Warning("{0} refused: {1}", what, answer.dump());
    DialogManager::Ensure(world()).Toast(std::string(what) + " was refused");
    Answer(done, false, answer);
}

void HomeBoxes::CountdownBox(const GSBoxData& slot, Done done) {
    Ref<HomeBoxes> self(this);
    LobbyLinks::Ensure<GSBoxMgrAPI>(world(), "GSBoxMgrAPI")
        .CountdownBox(RequestCountdownBox{slot.index, slot.boxId},
                      [self, slot, done = std::move(done)](const ResponseCountdownBox& reply) mutable {
                          const nlohmann::json answer = reply;
                          // With the component gone nothing can be updated, so the caller is told
                          // false, with the backend's answer attached.
                          if (!self) return Answer(done, false, answer);
                          if (reply.statusCode != 200)
                              return self->Refused("Starting the countdown", answer, done);
                          GSBoxData record = slot;
                          if (BoxConfigs* configs = Configs(self->world())) {
                              // The record is read again instead of storing the copy taken at the
                              // press, so only the countdown is overwritten.
                              record = configs->GetGSBoxData(slot.index);
                              record.countdown = reply.content;
                              configs->SetGSBoxData(slot.index, record);
                          }
                          // Redraw reads the stored record, so it has to follow SetGSBoxData.
                          self->Redraw(slot.index);
                          Answer(done, true, answer);
                      });
}

void HomeBoxes::OpenBoxWithTimes(const GSBoxData& slot, Done done) {
    Ref<HomeBoxes> self(this);
    LobbyLinks::Ensure<GSBoxMgrAPI>(world(), "GSBoxMgrAPI")
        .OpenBox(RequestOpenBox::FromSlot(slot.index, slot.boxId, false),
                 [self, slot, done = std::move(done)](const ResponseOpenBox& reply) mutable {
                     // Opened logs the event once the reply is in. The gem path logs before its
                     // request and passes null, so each opening is logged once.
                     if (self) self->Opened(slot, reply, std::move(done), "OPEN_BOX_WITH_TIMES");
                 });
}

void HomeBoxes::OpenBoxWithGem(const GSBoxData& slot, Done done) {
    BoxConfigs* configs = Configs(world());
    const BoxData* kind = configs ? configs->GetBoxData(slot.boxId) : nullptr;
    if (!kind) return Answer(done, false, {{"error", "no box in that slot"}});
    UIDataMgr* mirror = Mirror(world());
    const int price = kind->GetOpenGem(slot.countdown, Now());
    // Missing user data counts as no gems, so only a price of 0 would pass the test below.
    const int gems = mirror && mirror->UserData() ? mirror->UserData()->gem : 0;
    // Equal is enough: at a price of 12, 12 gems go on to the backend, while 10 stop here and the
    // answer carries price 12 and gems 10.
    if (gems < price) {
        UIManager* manager = screenHome ? screenHome->manager.get() : nullptr;
        if (manager && manager->FindPopupTemplate("PopupMoreGems"))
            manager->ShowPopup("PopupMoreGems");
        else
            DialogManager::Ensure(world()).Toast(fmt::format("Not enough gems: {0} needed", price));
        return Answer(done, false, {{"error", "not enough gems"}, {"price", price}, {"gems", gems}});
    }
    if (AnalyticsManager* analytics = LobbyLinks::Registered<AnalyticsManager>(world()))
        analytics->LogEventOpenBox("OPEN_BOX_WITH_GEM", slot.boxId);
    Ref<HomeBoxes> self(this);
    LobbyLinks::Ensure<GSBoxMgrAPI>(world(), "GSBoxMgrAPI")
        .OpenBox(RequestOpenBox::FromSlot(slot.index, slot.boxId, true),
                 [self, slot, price, done = std::move(done)](const ResponseOpenBox& reply) mutable {
                     if (!self) return;
                     // Wraps the caller's callback to add the price to a successful answer. The
                     // wrapper itself is never empty, so the caller's callback is tested inside
                     // it.
                     auto priced = [price, done = std::move(done)](bool ok, nlohmann::json answer) mutable {
                         if (ok) answer["price"] = price;  // what the screen showed when it was pressed
                         if (done) done(ok, std::move(answer));
                     };
                     self->Opened(slot, reply, std::move(priced), nullptr);
                 });
}

// Takes the reply as JSON and parses it back, so that the same JSON can be handed on as the
// answer.
void HomeBoxes::Opened(const GSBoxData& slot, const nlohmann::json& replyJson, Done done, const char* event) {
    const ResponseOpenBox reply = replyJson.get<ResponseOpenBox>();
    if (event)
        if (AnalyticsManager* analytics = LobbyLinks::Registered<AnalyticsManager>(world()))
            analytics->LogEventOpenBox(event, slot.boxId);
    // Left before the slot, the mirror or the popup is touched.
    if (reply.statusCode != 200) return Refused("Opening the box", replyJson, done);
    GSOpenBox contents = reply.boxData;
    // The popup chooses its box model by this id, so it is set from the slot that was opened.
    contents.boxId = slot.boxId;
    if (BoxConfigs* configs = Configs(world())) {
        // Starts from the stored record so that fields not cleared here keep their values.
        GSBoxData cleared = configs->GetGSBoxData(slot.index);
        cleared.boxId = 0;
        cleared.countdown = 0;
        cleared.index = slot.index;
        configs->SetGSBoxData(slot.index, cleared);
    }
    if (UIDataMgr* mirror = Mirror(world())) mirror->ApplyPlayerData(reply.playerData);
    Redraw(slot.index);
    PopupOpenBox* popup = ShowOpened(contents);
    // Listeners run after the slot, the mirror and the popup have taken the opening, but before
    // the caller is answered.
    OnOpened.Invoke(contents);
    nlohmann::json answer = replyJson;
    if (!popup) return Answer(done, true, answer);
    // The answer goes back once the popup has played and closed (the mirror has the cards then).
    popup->onHidden = [done = std::move(done), answer]() mutable { Answer(done, true, answer); };
}

PopupOpenBox* HomeBoxes::ShowOpened(const GSOpenBox& box) {
    UIManager* manager = screenHome ? screenHome->manager.get() : nullptr;
    PopupOpenBox* popup = manager ? manager->ShowPopup<PopupOpenBox>() : nullptr;
    if (popup) popup->SetData(box);
    return popup;
}

// Opens the first id and carries the rest along in the callback. For {3, 1} it asks for box 3 with
// {1} waiting, calls itself with {1} when that popup has closed, and then with an empty list,
// which ends the chain.
void HomeBoxes::OpenOwedBoxes(std::vector<int> boxIds, Done done) {
    // The end of the chain: ok with an empty array, also when boxes on the way were refused.
    if (boxIds.empty()) return Answer(done, true, nlohmann::json::array());
    const int boxId = boxIds.front();
    boxIds.erase(boxIds.begin());
    Ref<HomeBoxes> self(this);
    LobbyLinks::Ensure<GSBoxMgrAPI>(world(), "GSBoxMgrAPI")
        .OpenBox(RequestOpenBox::Plain(boxId),
                 [self, boxId, rest = std::move(boxIds),
                  done = std::move(done)](const ResponseOpenBox& reply) mutable {
                     if (!self) return;
                     if (reply.statusCode != 200) {
                         Log::Warning("The owed box {0} did not open: status {1}", boxId, reply.statusCode);
                         // A refused box is logged and passed over, so it does not hold up the
                         // ones behind it.
                         return self->OpenOwedBoxes(std::move(rest), std::move(done));
                     }
                     if (UIDataMgr* mirror = Mirror(self->world())) mirror->ApplyPlayerData(reply.playerData);
                     GSOpenBox contents = reply.boxData;
                     contents.boxId = boxId;
                     PopupOpenBox* popup = self->ShowOpened(contents);
                     auto next = [self, rest = std::move(rest), done = std::move(done)]() mutable {
                         if (self) self->OpenOwedBoxes(std::move(rest), std::move(done));
                     };
                     // The next request waits until the popup has closed; otherwise its SetData
                     // would replace a box still being played. With no popup there is nothing to
                     // wait for.
                     if (popup)
                         popup->onHidden = std::move(next);
                     else
                         next();
                 });
}

}  // namespace kestrel
