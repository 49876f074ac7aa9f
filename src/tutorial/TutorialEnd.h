#pragma once
// The end screen of the hero training, where the player names the account: kept across scene
// changes, it stores the training as done when it shows (step 2) and, when it comes from the
// training, loads the tutorial lobby under itself. Continue stores the checked name and closes.
//
// Name check, on the trimmed text after each edit and on continue (DisplayNameRules, the same
// rules the backend applies): the message of the first rule that fails shows for a moment and
// the continue button takes touches only while the name passes.
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>

namespace kestrel {

class Button;
class CanvasGroup;
class NameInput;
class Text;
class World;

class TutorialEnd : public Component {
public:
    static constexpr int kSortingOrder = 700;
    static constexpr const char* kContinueRefused = "Please input your name.";

    Ref<Text> txtError;
    Ref<CanvasGroup> errorGroup;
    Ref<Button> btnContinue;
    Ref<NameInput> inputName;
    Ref<CanvasGroup> canvasGroup;
    Ref<Text> txtHero;
    Event<> OnCloseHandle;

    // Builds and shows the screen (the one already there when it exists). `fromTraining`: the
    // training just ended, so the tutorial lobby is loaded under it and the room is left.
    static TutorialEnd& Show(World& world, bool fromTraining);
    static TutorialEnd* Of(World& world);

    // The check's message for this text (empty: the name passes).
    static std::string CheckName(const std::string& text);
    const std::string& ErrorShown() const { return errorShown_; }
    bool IsClosing() const { return closing_; }
    // Faded in and taking input.
    bool IsShown() const { return shown_; }

    void OnEdit(const std::string& text);
    void OnContinue();

    void Start() override;

private:
    void ShowError(const std::string& message);
    void Close();
    void OnShown();
    bool fromTraining_ = false;
    bool closing_ = false;
    bool shown_ = false;
    std::string errorShown_;
};

}  // namespace kestrel
