#pragma once
// The lobby's small popups: sound and music switches (kept in the persistent settings as
// "IS_MUTE_SOUND" / "IS_MUTE_MUSIC", 1 = muted, and written at once), the graphics presets,
// and a plain coming-soon notice.
#include "lobby/framework/PopupBase.h"
#include "platform/core/Ref.h"

namespace kestrel {

class Button;
class GameObject;
class RectTransform;
class UIManager;
class World;

class PopupSettings : public PopupBase {
public:
    static constexpr const char* IS_MUTE_SOUND = "IS_MUTE_SOUND";
    static constexpr const char* IS_MUTE_MUSIC = "IS_MUTE_MUSIC";

    Ref<Button> btnHide, btnClose, btnSound, btnMusic, btnGraphics;
    Ref<Button> btnDeveloper;  // shown with the device's developer flag only (PopupCheat)
    Ref<GameObject> imgSoundOn, imgSoundOff, imgMusicOn, imgMusicOff;
    bool isSoundOn = true;
    bool isMusicOn = true;

    static PopupSettings& Build(RectTransform& container);

    void OnInit(UIManager& owner) override;
    void OnBtnHideClicked();
    void OnBtnCloseClicked();
    void OnBtnSoundClicked();
    void OnBtnMusicClicked();

    // The switches from the stored settings, applied to the world's audio (also at start-up).
    static void ApplyStored(World& world);

private:
    void ShowImages();
};

class PopupGraphicsQuality : public PopupBase {
public:
    static constexpr int kLow = 0, kMedium = 2, kHigh = 3, kUltra = 5;
    Ref<Button> btnClose, btnLow, btnMedium, btnHigh, btnUltra;

    static PopupGraphicsQuality& Build(RectTransform& container);
    void OnInit(UIManager& owner) override;
    // Selects the preset for the world's renderer and stores it.
    void OnBtnSetQualityLevel(int level);
};

class PopupComingSoon : public PopupBase {
public:
    Ref<Button> btnOk, btnClose;
    static PopupComingSoon& Build(RectTransform& container);
    void OnInit(UIManager& owner) override;
};

// Adds the three popups' templates to the lobby's manager.
void AddSettingsPopups(UIManager& manager);

}  // namespace kestrel
