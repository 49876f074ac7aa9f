/*
 * Checks the name screen that closes the training, from its first showing to its removal. Each
 * test builds its own world over a fresh temporary settings folder and steps it until the screen
 * is shown. Typing goes through the input's SetText, which must update the continue button and the
 * error; continuing with a good name stores it and starts a close that needs further frames to
 * finish.
 */
#include "tutorial/TutorialEnd.h"

#include "foundation/TutorialContant.h"
#include "platform/base/SettingsStore.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "tutorial/NameInput.h"
#include "tutorial/TutorialUtils.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kestrel::test {
namespace {

struct NameScreen {
    std::filesystem::path folder;
    World world;
    TutorialEnd* screen = nullptr;
    NameScreen() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-name-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs a writable buffer.
        folder = ::mkdtemp(pattern.data());
        world.AddService<SettingsStore>(folder);
        // Starting from the earlier step lets a test see that showing the screen moves it on.
        TutorialUtils::SaveStep(world, TutorialContant::STEP_HERO_TRAINING);
        screen = &TutorialEnd::Show(world, false);
        // Waits at most 60 steps, 1.2 seconds of game time, for the screen to appear.
        for (int i = 0; i < 60 && !screen->IsShown(); ++i) world.Step(0.02f);
    }
    ~NameScreen() { std::filesystem::remove_all(folder); }
    void Type(const std::string& text) { screen->inputName->SetText(text); }
    bool CanContinue() const { return screen->btnContinue->interactable; }
};

TEST(TutorialEnd, ShowingItStoresTheTrainingAsDone) {
    NameScreen s;
    ASSERT_TRUE(s.screen->IsShown());
    EXPECT_EQ(TutorialUtils::GetTutorialStep(s.world), TutorialContant::STEP_TRAINING_DONE);
    EXPECT_FALSE(s.CanContinue());
    EXPECT_FALSE(TutorialUtils::HasTutorialName(s.world));
}

TEST(TutorialEnd, EachEditIsCheckedAndOnlyAGoodNameContinues) {
    NameScreen s;
    struct Case {
        const char* typed;
        const char* message;  // empty: accepted
    };
    // The two "Please input your name" messages differ only in their last character: "!" for
    // blanks alone, "." for text with refused characters or a leading digit.
    for (const Case& c :
         {Case{"ab", "The name is too short."}, Case{"abcdefghijklmnopqrstuv", "The name is too long."},
          Case{"   ", "Please input your name!"}, Case{"<b>Abcd</b> !!", "Please input your name."},
          Case{"9lives", "Please input your name."}, Case{"Kite_01", ""}}) {
        s.screen->inputName->SetText("x");  // every case starts from another text
        s.Type(c.typed);
        EXPECT_EQ(s.CanContinue(), std::string(c.message).empty()) << c.typed;
        if (*c.message) {
            EXPECT_EQ(s.screen->ErrorShown(), c.message) << c.typed;
        }
    }
    // What is typed is drawn as typed, markup included.
    s.Type("<color=#FF0000>Ab&");
    EXPECT_EQ(s.screen->inputName->label->plainText(), "<color=#FF0000>Ab&");

    // Continue on a refused name says the general message and stores nothing.
    s.Type("ab");
    // Called directly, past the disabled button, so the handler has to refuse the name by itself.
    s.screen->OnContinue();
    EXPECT_EQ(s.screen->ErrorShown(), TutorialEnd::kContinueRefused);
    EXPECT_FALSE(TutorialUtils::HasTutorialName(s.world));
    EXPECT_FALSE(s.screen->IsClosing());

    bool closed = false;
    s.screen->OnCloseHandle.Add([&closed] { closed = true; });
    // The blanks around the name must be gone from what is stored.
    s.Type("  Kite_01 ");
    s.screen->OnContinue();
    EXPECT_EQ(TutorialUtils::GetTutorialName(s.world), "Kite_01");
    // Closing is not immediate; 30 steps give it 0.6 seconds to raise the handle and remove the
    // screen.
    for (int i = 0; i < 30; ++i) s.world.Step(0.02f);
    EXPECT_TRUE(closed);
    EXPECT_EQ(TutorialEnd::Of(s.world), nullptr);
}

}  // namespace
}  // namespace kestrel::test
