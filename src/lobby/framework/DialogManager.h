#pragma once
// The modal dialog and the toast, kept across scene loads on their own overlay canvas
// ("UIDialog", above every other canvas). One dialog at a time: showing one while another is
// open replaces its title, text and button actions. A button runs its action, then the dialog
// closes (content shrinks in 0.15 s, then the panel goes; OnCloseEvent runs once at the close).
// The backdrop is a dark veil that takes every press meant for what lies below.
#include "foundation/SingletonComponent.h"
#include "platform/core/Ref.h"

#include <functional>
#include <string>

namespace kestrel {

class Button;
class CanvasGroup;
class GameObject;
class Image;
class RectTransform;
class Text;
class World;

class DialogManager : public SingletonComponent<DialogManager> {
public:
    static constexpr int kSortingOrder = 900;
    static constexpr const char* kComingSoon = "Coming Soon";

    Ref<GameObject> objDialog;
    Ref<CanvasGroup> canvasGroup;
    Ref<Image> uiBackground;
    Ref<RectTransform> transContent;
    Ref<Text> txtTitle, txtContent;
    Ref<Button> agreeButton, yesButton, noButton;
    Ref<Text> txtButtonAgree, txtButtonYes, txtButtonNo;
    Ref<RectTransform> toastTrans;
    Ref<Text> txtToast;
    float duration = 1.5f;  // toast travel time
    std::function<void()> OnCloseEvent;

    // The world's dialog manager, built (and kept across loads) on first use.
    static DialogManager& Ensure(World& world);

    DialogManager& OnShow(const std::string& title, const std::string& content,
                          std::function<void()> onAgree);
    DialogManager& OnShow(const std::string& title, const std::string& content, std::function<void()> onYes,
                          std::function<void()> onNo);
    // Each label only when its button label exists.
    DialogManager& EditButtonName(const std::string& agree);
    DialogManager& EditButtonName(const std::string& yes, const std::string& no);
    void Toast(const std::string& text);
    void ComingSoon();
    void Close();

    // --- what is on screen, and a player's presses (headless drivers and tests)
    bool IsShowing() const;
    bool IsToastShowing() const;
    bool IsTwoButtons() const;
    std::string Title() const;
    std::string Content() const;
    std::string AgreeLabel() const;
    std::string ToastText() const;
    bool PressAgree();
    bool PressYes();
    bool PressNo();
    // The dialog on screen answered with its first button (yes, or the single one), as a
    // headless driver answers every dialog; false when none is showing.
    bool PressFirst();
    // The first button's caption.
    std::string FirstLabel() const;

    void Initiate() override;

private:
    void Build();
    void Appear();
    void Bind(Button* button, std::function<void()> action);
    bool Press(Button* button);
    bool open_ = false;
    bool built_ = false;
};

}  // namespace kestrel
