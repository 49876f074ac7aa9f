/*
 * Builds and runs the panel for one box slot, which offers opening it for gems or starting its
 * countdown. Build lays out the widgets once, stores them in the component's refs and leaves the
 * panel inactive; Show copies in the slot and its kind, activates the panel and scales the board
 * in. Refresh, run by Show and by each LateUpdate, rewrites the texts from those copies and the
 * current time. The two action buttons hide the panel first, then pass the slot to HomeBoxes.
 */
#include "lobby/boxes/UIOpenBox.h"

#include "foundation/BoxType.h"
#include "foundation/EnumNames.h"
#include "gameserver/UIDataMgr.h"
#include "lobby/boxes/HomeBoxes.h"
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

namespace kestrel {

UIOpenBox& UIOpenBox::Build(RectTransform& parent) {
    using namespace UIKit;
    RectTransform& root = Stretch(parent, "UIOpenBox");
    // This button sits on the stretched root itself, so the dark veil around the board also closes
    // the panel when pressed.
    Button& hide = AddButton(root, "", Color{0, 0, 0, 0.6f});
    RectTransform& board = Child(root, "Board", {0.5f, 0.5f}, {0, 0}, {640, 420});
    AddImage(board, Color{0.12f, 0.15f, 0.27f, 1}, "", true);
    Text& name = AddText(Child(board, "BoxName", {0.5f, 1}, {0, -20}, {500, 50}), "", 40);
    Image& box =
        AddImage(Child(board, "Box", {0, 1}, {40, -90}, {180, 150}), Color::White(), "lobby/box", false);
    box.preserveAspect = true;
    Text& coin =
        AddText(Child(board, "Coin", {0, 1}, {250, -100}, {360, 36}), "", 28, Color{1, 0.85f, 0.3f, 1});
    Text& token = AddText(Child(board, "Token", {0, 1}, {250, -140}, {360, 36}), "", 26);
    Text& times = AddText(Child(board, "Times", {0, 1}, {250, -180}, {360, 36}), "", 28);
    for (Text* t : {&coin, &token, &times}) t->alignment = Text::Alignment::MiddleLeft;
    Button& close =
        AddButton(Child(board, "BtnClose", {1, 1}, {10, 10}, {64, 64}), "X", Color{0.8f, 0.25f, 0.25f, 1});
    Button& gem =
        AddButton(Child(board, "BtnGem", {0, 0}, {40, 30}, {260, 100}), "", Color{0.2f, 0.55f, 0.85f, 1});
    Text& gemText =
        AddText(Child(RectTransform::Of(gem.gameObject()), "Gem", {0.5f, 0}, {0, 10}, {240, 36}), "", 30);
    Button& time = AddButton(Child(board, "BtnTime", {1, 0}, {-40, 30}, {260, 100}), "Start",
                             Color{0.25f, 0.6f, 0.3f, 1});

    // The component goes on the root, so activating or deactivating its object switches veil and
    // board together.
    UIOpenBox& panel = root.gameObject().AddComponent<UIOpenBox>();
    panel.transBoard = board;
    panel.tmpBoxName = name;
    panel.tmpCoin = coin;
    panel.tmpGem = gemText;
    panel.tmpTimes = times;
    panel.tmpToken = token;
    panel.imgBox = box;
    panel.btnHide = hide;
    panel.btnClose = close;
    panel.btnGem = gem;
    panel.btnTime = time;
    // The handlers capture a Ref and test it, so a press that comes when the panel no longer
    // exists does nothing.
    Ref<UIOpenBox> self(&panel);
    for (Button* b : {&hide, &close})
        b->onClick.Add([self] {
            if (self) self->Hide();
        });
    gem.onClick.Add([self] {
        if (!self) return;
        // The slot is copied before anything else runs, so HomeBoxes gets the box that was pressed
        // even if the panel's own record is overwritten meanwhile. Build does not set boxes; while
        // it is empty, a press only hides the panel.
        const GSBoxData slot = self->gsBoxData;
        self->Hide();
        if (HomeBoxes* b = self->boxes.get()) b->OpenBoxWithGem(slot);
    });
    time.onClick.Add([self] {
        if (!self) return;
        const GSBoxData slot = self->gsBoxData;
        self->Hide();
        if (HomeBoxes* b = self->boxes.get()) b->CountdownBox(slot);
    });
    root.gameObject().SetActive(false);
    return panel;
}

void UIOpenBox::Show(const GSBoxData& slot, const BoxData& kind) {
    gsBoxData = slot;
    boxData = kind;
    gameObject().SetActive(true);
    Refresh();
    if (RectTransform* board = transBoard.get()) {
        TweenSystem& tweens = TweenSystem::Of(world());
        // A scale-in left over from an earlier Show would compete with the new one for the same
        // scale.
        tweens.KillTarget(&board->transform());
        board->transform().SetLocalScale({0.9f, 0.9f, 1});
        tweens.Scale(board->transform(), glm::vec3(1), 0.25f).SetEase(Ease::OutBack);
    }
}

void UIOpenBox::Hide() {
    gameObject().SetActive(false);
}

bool UIOpenBox::IsShown() const {
    return gameObject().activeSelf();
}

// Needs both this slot's countdown at 0 and no open box reported by the configs for the current
// time. Without the data mirror or its configs, the slot's own countdown decides alone: 0 offers
// the button, any other value does not.
bool UIOpenBox::OffersCountdown() const {
    UIDataMgr* mirror = LobbyLinks::Registered<UIDataMgr>(const_cast<UIOpenBox*>(this)->world());
    const BoxConfigs* configs = mirror ? mirror->boxConfigs.get() : nullptr;
    return gsBoxData.countdown == 0 &&
           !(configs && configs->HasOpenBox(LobbyLinks::Now(const_cast<UIOpenBox*>(this)->world())));
}

void UIOpenBox::LateUpdate() {
    Refresh();
}

void UIOpenBox::Refresh() {
    const std::int64_t now = LobbyLinks::Now(world());
    // The kind arrives as a raw number; one that matches no enumerator is titled "Box".
    auto type = static_cast<BoxType>(boxData.boxType);
    if (Text* t = tmpBoxName.get()) t->SetText(IsDefined(type) ? std::string(ToString(type)) : "Box");
    if (Text* t = tmpCoin.get()) t->SetText(boxData.GetOpenCoin(1) + " coins");
    if (Text* t = tmpToken.get())
        t->SetText(boxData.heroCardAmount > 0 ? fmt::format("{0} hero cards", boxData.heroCardAmount) : "");
    if (Text* t = tmpGem.get())
        t->SetText(fmt::format("Open: {0} gems", boxData.GetOpenGem(gsBoxData.countdown, now)));
    // Passing 0 in place of the slot's countdown gives the full length, not the time left, unlike
    // the gem price above, which uses the real countdown.
    if (Text* t = tmpTimes.get()) t->SetText("Opens in " + BoxData::TimeText(boxData.GetOpenTime(0, now)));
    if (Image* img = imgBox.get()) img->sprite = boxData.sprite.empty() ? "lobby/box" : boxData.sprite;
    if (Button* b = btnTime.get()) b->gameObject().SetActive(OffersCountdown());
}

}  // namespace kestrel
