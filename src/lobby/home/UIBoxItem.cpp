/*
 * Draws one box slot and keeps it in step with its record. Build makes the widgets, Init takes a
 * record with its kind and sets the name, picture and mark, and the late update keeps the texts
 * moving. The state is not stored but worked out from the record, the kind and the clock at each
 * request, so a countdown runs out without an event. Changes found by re-reading come in through
 * the same Init.
 */
#include "lobby/home/UIBoxItem.h"

#include "data/BoxConfigs.h"
#include "data/BoxData.h"
#include "foundation/BoxType.h"
#include "foundation/EnumNames.h"
#include "foundation/KestrelConfig.h"
#include "gameserver/UIDataMgr.h"
#include "lobby/framework/DialogManager.h"
#include "lobby/home/LobbyLinks.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"

#include <fmt/format.h>

#include <string>

namespace kestrel {

namespace {
// Grade 0 is used for an empty slot and takes the default colour, as does a grade outside 1 to 6.
// Init fades only the empty slot to 0.35 alpha, so a filled box of an unlisted grade still looks
// solid.
Color BoxColor(int boxType) {
    switch (boxType) {
        case 1:
            return {0.62f, 0.42f, 0.24f, 1};
        case 2:
            return {0.72f, 0.45f, 0.2f, 1};
        case 3:
            return {0.72f, 0.76f, 0.82f, 1};
        case 4:
            return {0.95f, 0.76f, 0.2f, 1};
        case 5:
            return {0.62f, 0.3f, 0.85f, 1};
        case 6:
            return {0.95f, 0.38f, 0.22f, 1};
        default:
            return {0.3f, 0.32f, 0.4f, 1};
    }
}
}  // namespace

UIBoxItem& UIBoxItem::Build(RectTransform& parent, int slot, glm::vec2 at) {
    RectTransform& rt = UIKit::Child(parent, "BoxItem" + std::to_string(slot), {0, 0}, at, {170, 124});
    Button& button = UIKit::AddButton(rt, "", Color{0.1f, 0.12f, 0.2f, 0.85f});
    RectTransform& boxRt = UIKit::Child(rt, "Box", {0.5f, 1}, {0, -8}, {64, 52});
    Image& box = UIKit::AddImage(boxRt, BoxColor(0), kBoxSprite, false);
    Text& name = UIKit::AddText(UIKit::Child(rt, "Name", {0.5f, 0}, {0, 30}, {160, 30}), "", 22);
    Text& detail = UIKit::AddText(UIKit::Child(rt, "Detail", {0.5f, 0}, {-20, 6}, {120, 24}), "", 18,
                                  Color{0.75f, 0.8f, 0.9f, 1});
    Text& gem =
        UIKit::AddText(UIKit::Child(rt, "Gem", {1, 0}, {-6, 6}, {60, 24}), "", 18, Color{0.55f, 0.9f, 1, 1});
    RectTransform& newRt = UIKit::Child(rt, "New", {1, 1}, {6, 6}, {64, 30});
    UIKit::AddImage(newRt, Color{0.9f, 0.2f, 0.25f, 1}, "", false);
    UIKit::AddText(UIKit::Stretch(newRt, "Text"), "NEW", 20);

    UIBoxItem& item = rt.gameObject().AddComponent<UIBoxItem>();
    item.txtName = name;
    item.txtDetail = detail;
    item.tmpOpenBoxGem = gem;
    item.imgBox = box;
    item.objNew = newRt.gameObject();
    newRt.gameObject().SetActive(false);
    World* world = &rt.gameObject().world();
    Ref<UIBoxItem> self(&item);
    // onClick is looked up at the moment of the press, so it can be assigned or replaced after
    // Build.
    button.onClick.Add([world, self] {
        if (self && self->onClick)
            self->onClick(*self);
        else
            DialogManager::Ensure(*world).ComingSoon();
    });
    return item;
}

UIBoxItem::State UIBoxItem::state() const {
    // A record whose box id has no known kind counts as Empty too, since its times and price would
    // come from a blank box_.
    if (data.boxId == 0 || !hasData) return State::Empty;
    if (data.countdown == 0) return State::Available;
    const std::int64_t now = LobbyLinks::Now(const_cast<UIBoxItem*>(this)->world());
    // Dividing by 60.0 keeps the fraction: a remaining time of 30 gives 0.5 and is still Open,
    // where whole-number division would give 0 and turn it Ready early.
    return box_.GetOpenTime(data.countdown, now) / 60.0 > 0 ? State::Open : State::Ready;
}

void UIBoxItem::LateUpdate() {
    KestrelConfig* settings = LobbyLinks::Settings(world());
    // Re-reading comes first so that this frame's texts use the fresh record. With the setting
    // off, the countdown still runs on the record last given to Init.
    if (settings && settings->UPDATE_GS_BOX) Reread();
    Redraw();
}

void UIBoxItem::Reread() {
    UIDataMgr* mirror = LobbyLinks::Registered<UIDataMgr>(world());
    if (!mirror || !mirror->boxConfigs) return;
    BoxConfigs& configs = *mirror->boxConfigs;
    GSBoxData record = configs.GetGSBoxData(data.index);
    BoxData kind;
    const bool found = record.boxId != 0 && configs.TryGetBoxData(record.boxId, kind);
    // The kind is compared as well as the record: if the box table gains the id later, found turns
    // true while hasData is still false, and the slot fills although its record did not change.
    const bool sameKind = found == hasData && (!found || kind.boxId == box_.boxId);
    if (record.boxId == data.boxId && record.countdown == data.countdown && record.show == data.show &&
        sameKind)
        return;
    Init(record, found ? &kind : nullptr, animationTimes);
    if (record.show) {
        // The drop-in plays once: the arrival is seen.
        record.show = false;
        // Cleared here as well as in the stored record: if the two differed, the next frame would
        // see a change and run Init again. The NEW mark stays up, since clearing the flag does not
        // touch it.
        data.show = false;
        configs.SetGSBoxData(data.index, record);
    }
}

void UIBoxItem::Redraw() {
    const State s = state();
    if (Text* t = txtDetail.get()) {
        const std::int64_t now = LobbyLinks::Now(world());
        switch (s) {
            case State::Empty:
                t->SetText("Win a battle");
                break;
            case State::Available:
                t->SetText(BoxData::TimeText(box_.GetOpenTime(0, now)));
                break;
            case State::Open:
                t->SetText(BoxData::TimeText(box_.GetOpenTime(data.countdown, now)));
                break;
            case State::Ready:
                t->SetText("Open!");
                break;
        }
    }
    if (Text* t = tmpOpenBoxGem.get())
        t->SetText(s == State::Open
                       ? fmt::format("{0}", box_.GetOpenGem(data.countdown, LobbyLinks::Now(world())))
                       : std::string());
}

// A caller may pass the address of a local, as Reread does, because the kind is copied. A null box
// or a box id of 0 gives the empty look.
void UIBoxItem::Init(const GSBoxData& record, const BoxData* box, float animationSeconds) {
    data = record;
    animationTimes = animationSeconds;
    hasData = box != nullptr;
    box_ = box ? *box : BoxData{};
    const bool filled = record.boxId != 0 && box;
    if (Text* t = txtName.get()) {
        auto type = static_cast<BoxType>(filled ? box->boxType : 0);
        t->SetText(filled ? fmt::format("{0} box", IsDefined(type) ? std::string(ToString(type)) : "Mystery")
                          : "Empty");
    }
    // Redraw goes through state(), so data, hasData and box_ must be set before this call.
    Redraw();
    if (Image* img = imgBox.get()) {
        // The box's own picture when the window has one (its key from the box table), else
        // the plain box tinted by its grade.
        img->sprite = filled && !box->sprite.empty() ? box->sprite : kBoxSprite;
        img->SetColor(filled ? (box->sprite.empty() ? BoxColor(box->boxType) : Color::White())
                             : BoxColor(0).WithAlpha(0.35f));
    }
    if (GameObject* mark = objNew.get()) mark->SetActive(filled && record.show);
    if (filled && record.show) {
        // The box drops into its slot.
        Transform& t = imgBox->transform();
        TweenSystem& tweens = TweenSystem::Of(world());
        // A drop-in still running would fight the new one over the scale, so it ends before the
        // start size is set.
        tweens.KillTarget(&t);
        t.SetLocalScale(glm::vec3(0.2f));
        tweens.Scale(t, glm::vec3(1), animationTimes).SetEase(Ease::OutBack);
    }
}

}  // namespace kestrel
