/*
 * Builds the lobby's settings, graphics preset and coming-soon popups in code and wires their
 * buttons. Each Build lays out the widgets and stores references to them in the popup component;
 * OnInit then attaches the click handlers, so it depends on those references being filled. The
 * sound and music state lives in three places: a flag in the popup, a number in SettingsStore and
 * a mute on the audio side. A click updates them in that order. AddSettingsPopups hands the
 * builders to the UIManager, through which the handlers show and hide popups.
 */
#include "lobby/settings/PopupSettings.h"

#include "platform/ui/UIKit.h"
#include "lobby/framework/UIManager.h"
#include "lobby/settings/PopupCheat.h"
#include "platform/audio/AudioSystem.h"
#include "platform/base/SettingsStore.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/visual/GraphicsQuality.h"
#include "services/AudioManager.h"

namespace kestrel {

namespace {
constexpr Color kPanel{0.12f, 0.16f, 0.28f, 1};
constexpr Color kButton{0.22f, 0.30f, 0.50f, 1};
constexpr Color kOn{0.22f, 0.62f, 0.32f, 1};
constexpr Color kOff{0.55f, 0.22f, 0.22f, 1};

// Goes through the AudioManager singleton when there is a live one and otherwise mutes the effects
// bus directly, so a stored mute also takes hold in a world that has no AudioManager.
void MuteSound(World& world, bool mute) {
    Component* c = world.SingletonSlot(typeid(AudioManager)).get();
    // A manager that is already being destroyed counts as absent, which sends the call to the bus
    // instead.
    if (c && !c->destroying())
        static_cast<AudioManager*>(c)->MuteSound(mute);
    else
        AudioSystem::Of(world).SetBusMuted(AudioBus::Effects, mute);
}

// The same choice for the music bus; the two buses are muted independently.
void MuteMusic(World& world, bool mute) {
    Component* c = world.SingletonSlot(typeid(AudioManager)).get();
    if (c && !c->destroying())
        static_cast<AudioManager*>(c)->MuteMusic(mute);
    else
        AudioSystem::Of(world).SetBusMuted(AudioBus::Music, mute);
}

// Returns the inner "Content" panel, not the root. Callers place their widgets on it and reach the
// root through its parent to attach the popup component, so Content must stay a direct child of
// the root.
RectTransform& Panel(RectTransform& container, const std::string& name, glm::vec2 size,
                     const std::string& title) {
    using namespace UIKit;
    RectTransform& root = Stretch(container, name);
    AddImage(Stretch(root, "Shade"), Color{0, 0, 0, 0.6f});
    RectTransform& panel = Child(root, "Content", {0.5f, 0.5f}, {0, 0}, size);
    AddImage(panel, kPanel);
    // The title is 40 units narrower than the panel: 520 for the 560 wide settings popup.
    AddText(Child(panel, "Title", {0.5f, 1}, {0, -14}, {size.x - 40, 50}), title, 38,
            Color{1, 0.86f, 0.2f, 1});
    return panel;
}

// The handler holds a Ref and looks the popup up at click time, so a click that arrives after the
// popup is gone does nothing. A null button is skipped.
template <class P>
void Bind(Button* button, P& popup, void (P::*op)()) {
    if (!button) return;
    button->onClick.Add([self = Ref<P>(&popup), op] {
        if (P* p = self.get()) (p->*op)();
    });
}
}  // namespace

// --- settings

PopupSettings& PopupSettings::Build(RectTransform& container) {
    using namespace UIKit;
    RectTransform& panel = Panel(container, "PopupSettings", {560, 420}, "Settings");
    // The component sits on the root, so the shade and the content both belong to the popup's
    // object.
    PopupSettings& popup = panel.transform().parent()->gameObject().AddComponent<PopupSettings>();
    popup.transContent = panel;
    popup.btnClose = AddButton(Child(panel, "BtnClose", {1, 1}, {-10, -10}, {60, 60}), "X", kOff, 30);
    popup.btnHide = AddButton(Child(panel, "BtnHide", {0.5f, 0}, {0, 20}, {220, 60}), "OK", kButton, 28);
    // Builds one labelled switch row and hands its button and its two state covers back through
    // the reference parameters. Both covers fill the same button, and ShowImages later leaves one
    // of them active.
    auto toggle = [&](const std::string& name, float y, Ref<Button>& button, Ref<GameObject>& on,
                      Ref<GameObject>& off) {
        RectTransform& row = Child(panel, name, {0.5f, 1}, {0, y}, {460, 70});
        // The label is the row's name without its "Btn" prefix: "BtnSound" gives "Sound". A row
        // name passed here therefore needs a three-letter prefix.
        Text& label = AddText(Child(row, "Label", {0, 0.5f}, {0, 0}, {220, 60}), name.substr(3), 30);
        label.alignment = Text::Alignment::MiddleLeft;
        RectTransform& switchRt = Child(row, "Switch", {1, 0.5f}, {0, 0}, {180, 60});
        // The button's own caption stays empty because the covers carry the ON and OFF texts.
        button = AddButton(switchRt, "", kButton, 26);
        RectTransform& onRt = Stretch(switchRt, "On", 4);
        AddImage(onRt, kOn, "", false);
        AddText(Stretch(onRt, "Text"), "ON", 28);
        RectTransform& offRt = Stretch(switchRt, "Off", 4);
        AddImage(offRt, kOff, "", false);
        AddText(Stretch(offRt, "Text"), "OFF", 28);
        on = onRt.gameObject();
        off = offRt.gameObject();
    };
    // The rows are 80 units apart and 70 high, which leaves a gap of 10 between them.
    toggle("BtnSound", -90, popup.btnSound, popup.imgSoundOn, popup.imgSoundOff);
    toggle("BtnMusic", -170, popup.btnMusic, popup.imgMusicOn, popup.imgMusicOff);
    popup.btnGraphics =
        AddButton(Child(panel, "BtnGraphics", {0.5f, 1}, {0, -255}, {300, 56}), "Graphics", kButton, 26);
    // Built on every device; OnInit decides whether it is visible.
    popup.btnDeveloper = AddButton(Child(panel, "BtnDeveloper", {0, 0}, {16, 20}, {120, 50}), "Dev",
                                   Color{0.45f, 0.22f, 0.2f, 1}, 22);
    return popup;
}

// Static, so the stored mutes can be applied before any settings popup has been built.
void PopupSettings::ApplyStored(World& world) {
    const SettingsStore* settings = world.GetService<SettingsStore>();
    // Only a stored 1 mutes. Without a settings store, or with any other value, the sound is on.
    const bool soundOn = !settings || settings->GetInt(IS_MUTE_SOUND) != 1;
    const bool musicOn = !settings || settings->GetInt(IS_MUTE_MUSIC) != 1;
    MuteSound(world, !soundOn);
    MuteMusic(world, !musicOn);
}

void PopupSettings::OnInit(UIManager& owner) {
    PopupBase::OnInit(owner);
    const SettingsStore* settings = world().GetService<SettingsStore>();
    isSoundOn = !settings || settings->GetInt(IS_MUTE_SOUND) != 1;
    isMusicOn = !settings || settings->GetInt(IS_MUTE_MUSIC) != 1;
    // Must follow the reading of both flags, since the covers are drawn from them.
    ShowImages();
    // Applies the stored state to the audio again, so what is heard agrees with the switches just
    // set.
    MuteSound(world(), !isSoundOn);
    MuteMusic(world(), !isMusicOn);
    Bind(btnHide.get(), *this, &PopupSettings::OnBtnHideClicked);
    Bind(btnClose.get(), *this, &PopupSettings::OnBtnCloseClicked);
    Bind(btnSound.get(), *this, &PopupSettings::OnBtnSoundClicked);
    Bind(btnMusic.get(), *this, &PopupSettings::OnBtnMusicClicked);
    if (btnGraphics)
        btnGraphics->onClick.Add([self = Ref<PopupSettings>(this)] {
            if (self && self->manager) self->manager->ShowPopup<PopupGraphicsQuality>();
        });
    if (btnDeveloper) {
        // Hides the button unless the device carries the developer flag.
        btnDeveloper->gameObject().SetActive(PopupCheat::Enabled(world()));
        btnDeveloper->onClick.Add([self = Ref<PopupSettings>(this)] {
            // The flag is asked for again at click time, so a change since OnInit is respected.
            if (self && self->manager && PopupCheat::Enabled(self->world()))
                self->manager->ShowPopup<PopupCheat>();
        });
    }
}

// Each pair gets opposite states from one flag, so ON and OFF are not shown together. Call it
// after every change of a flag.
void PopupSettings::ShowImages() {
    if (imgSoundOn) imgSoundOn->SetActive(isSoundOn);
    if (imgSoundOff) imgSoundOff->SetActive(!isSoundOn);
    if (imgMusicOn) imgMusicOn->SetActive(isMusicOn);
    if (imgMusicOff) imgMusicOff->SetActive(!isMusicOn);
}

void PopupSettings::OnBtnHideClicked() {
    if (manager) manager->HidePopup<PopupSettings>();
}

void PopupSettings::OnBtnCloseClicked() {
    if (manager) manager->HidePopup<PopupSettings>();
}

// With the sound on, a click makes isSoundOn false, shows OFF, stores 1 and mutes the effects.
// Without a settings store the switch still works, but the choice is not kept.
void PopupSettings::OnBtnSoundClicked() {
    isSoundOn = !isSoundOn;
    ShowImages();
    if (SettingsStore* settings = world().GetService<SettingsStore>()) {
        // The stored number means muted while the flag means on, hence the inversion.
        settings->SetInt(IS_MUTE_SOUND, isSoundOn ? 0 : 1);
        settings->Save();
    }
    MuteSound(world(), !isSoundOn);
}

// Same steps as the sound switch, under the music key and on the music side.
void PopupSettings::OnBtnMusicClicked() {
    isMusicOn = !isMusicOn;
    ShowImages();
    if (SettingsStore* settings = world().GetService<SettingsStore>()) {
        settings->SetInt(IS_MUTE_MUSIC, isMusicOn ? 0 : 1);
        settings->Save();
    }
    MuteMusic(world(), !isMusicOn);
}

// --- graphics presets

PopupGraphicsQuality& PopupGraphicsQuality::Build(RectTransform& container) {
    using namespace UIKit;
    RectTransform& panel = Panel(container, "PopupGraphicsQuality", {640, 300}, "Graphics");
    PopupGraphicsQuality& popup =
        panel.transform().parent()->gameObject().AddComponent<PopupGraphicsQuality>();
    popup.transContent = panel;
    popup.btnClose = AddButton(Child(panel, "BtnClose", {1, 1}, {-10, -10}, {60, 60}), "X", kOff, 30);
    const char* names[] = {"BtnLow", "BtnMedium", "BtnHigh", "BtnUltra"};
    const char* captions[] = {"Low", "Medium", "High", "Ultra"};
    // The three arrays are read with the same index, so their order must match: entry 2 is
    // BtnHigh, "High" and btnHigh.
    Ref<Button>* slots[] = {&popup.btnLow, &popup.btnMedium, &popup.btnHigh, &popup.btnUltra};
    // The left offsets are 30, 180, 330 and 480. The last button, 130 wide, ends at 610 and leaves
    // a margin of 30 in the 640 wide panel.
    for (int i = 0; i < 4; ++i)
        *slots[i] = AddButton(Child(panel, names[i], {0, 0.5f}, {30 + i * 150.0f, -30}, {130, 80}),
                              captions[i], kButton, 28);
    return popup;
}

void PopupGraphicsQuality::OnInit(UIManager& owner) {
    PopupBase::OnInit(owner);
    Ref<PopupGraphicsQuality> self(this);
    // The preset numbers are 0, 2, 3 and 5, not the buttons' positions, so each button is paired
    // with its own level.
    const std::pair<Button*, int> levels[] = {
        {btnLow.get(), kLow}, {btnMedium.get(), kMedium}, {btnHigh.get(), kHigh}, {btnUltra.get(), kUltra}};
    // The level is copied into each handler under its own name, because C++17 does not let a
    // lambda capture a structured binding directly.
    for (auto [button, level] : levels)
        if (button)
            button->onClick.Add([self, level = level] {
                if (self) self->OnBtnSetQualityLevel(level);
            });
    if (btnClose)
        btnClose->onClick.Add([self] {
            if (self && self->manager) self->manager->HidePopup<PopupGraphicsQuality>();
        });
}

// Creates the GraphicsQuality service on first use. The settings pointer passed along is null when
// the world has no SettingsStore. The popup stays open, so another preset can be tried.
void PopupGraphicsQuality::OnBtnSetQualityLevel(int level) {
    world().GetOrAddService<GraphicsQuality>().Apply(level, world().GetService<SettingsStore>());
}

// --- coming soon

PopupComingSoon& PopupComingSoon::Build(RectTransform& container) {
    using namespace UIKit;
    RectTransform& panel = Panel(container, "PopupComingSoon", {520, 280}, "Coming Soon");
    PopupComingSoon& popup = panel.transform().parent()->gameObject().AddComponent<PopupComingSoon>();
    popup.transContent = panel;
    popup.btnClose = AddButton(Child(panel, "BtnClose", {1, 1}, {-10, -10}, {60, 60}), "X", kOff, 30);
    popup.btnOk = AddButton(Child(panel, "BtnOk", {0.5f, 0}, {0, 24}, {200, 60}), "OK", kButton, 28);
    return popup;
}

void PopupComingSoon::OnInit(UIManager& owner) {
    PopupBase::OnInit(owner);
    Ref<PopupComingSoon> self(this);
    // OK and X do the same here, so one handler serves both.
    for (Button* button : {btnOk.get(), btnClose.get()})
        if (button)
            button->onClick.Add([self] {
                if (self && self->manager) self->manager->HidePopup<PopupComingSoon>();
            });
}

// Templates are looked up by popup type, so a popup must be added here before a ShowPopup call
// names it. PopupCheat is added whatever the developer flag says; the flag is checked at the
// settings popup's button.
void AddSettingsPopups(UIManager& manager) {
    manager.AddPopupTemplate<PopupSettings>(
        [](RectTransform& c) -> PopupSettings& { return PopupSettings::Build(c); });
    manager.AddPopupTemplate<PopupGraphicsQuality>(
        [](RectTransform& c) -> PopupGraphicsQuality& { return PopupGraphicsQuality::Build(c); });
    manager.AddPopupTemplate<PopupCheat>(
        [](RectTransform& c) -> PopupCheat& { return PopupCheat::Build(c); });
    manager.AddPopupTemplate<PopupComingSoon>(
        [](RectTransform& c) -> PopupComingSoon& { return PopupComingSoon::Build(c); });
}

}  // namespace kestrel
