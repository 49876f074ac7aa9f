// The new player's hero choice: the heroes the content offers, the chosen one highlighted.
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/UISystem.h"
#include "tutorial/TutorialContent.h"
#include "tutorial/UIChooseHeroTutorial.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kestrel::test {
namespace {

// A temporary directory for one test's tutorial.json, removed with its contents at the end of the
// scope.
struct Folder {
    std::filesystem::path path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-choice-XXXXXX").string();
        // mkdtemp() replaces the X's in place, so it needs the writable buffer of a std::string.
        path = ::mkdtemp(pattern.data());
    }
    ~Folder() { std::filesystem::remove_all(path); }
    // The stream is a temporary: it closes at the end of the statement, so the text is written out
    // before the next Load(). Each call replaces the earlier content.
    void Write(const std::string& text) const { std::ofstream(path / "tutorial.json") << text; }
};

TEST(HeroChoice, TheContentListsTheHeroesOffered) {
    // The game's own content loads.
    const TutorialContent shipped =
        TutorialContent::Load(std::filesystem::path(KESTREL_SOURCE_DIR) / "content");
    EXPECT_FALSE(shipped.heroChoice.empty());
    {
        Folder none;  // no file: every hero
        EXPECT_EQ(TutorialContent::Load(none.path).heroChoice.size(), 8u);
    }
    Folder f;
    f.Write(R"({"heroChoice": ["Jenny", "Tom"]})");
    // The vectors are compared element by element, so the order of the file must be kept too.
    EXPECT_EQ(TutorialContent::Load(f.path).heroChoice,
              (std::vector<HeroType>{HeroType::Jenny, HeroType::Tom}));
    struct Bad {
        const char* text;
        const char* says;
    };
    // Each text breaks one rule. A valid name does not save a list with a bad one, and in the last
    // case the missing key gets the message of an empty list, unlike a missing file, which offers
    // every hero.
    for (const Bad& bad : {Bad{R"({"heroChoice": []})", "one hero or more"},
                           Bad{R"({"heroChoice": ["Jenny", "Bob"]})", "\"Bob\" is not a hero"},
                           Bad{R"({"heroChoice": ["Tom", 3]})", "3 is not a hero"},
                           Bad{R"({"heroChoice": ["Tom", "Tom"]})", "Tom is listed twice"},
                           Bad{R"({"heroes": ["Tom"]})", "one hero or more"}}) {
        SCOPED_TRACE(bad.text);
        f.Write(bad.text);
        try {
            TutorialContent::Load(f.path);
            // Reached when Load() throws nothing. ADD_FAILURE() does not leave the test, so the
            // other texts are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("tutorial.json: heroChoice: "), std::string::npos) << what;
            EXPECT_NE(what.find(bad.says), std::string::npos) << what;
        }
    }
}

TEST(HeroChoice, OnlyTheOfferedHeroesAndTheChosenOneHighlighted) {
    World world;
    UISystem::Of(world).SetScreenSize({1280, 720});
    RectTransform& root = RectTransform::Of(UIKit::RootCanvas(world, "Root", 1).gameObject());
    std::vector<std::string> avatars(8);
    avatars[1] = "heroes/jenny_avatar";
    UIChooseHeroTutorial& chooser =
        UIChooseHeroTutorial::Build(root, {HeroType::Tom, HeroType::Jenny, HeroType::Copo}, avatars);
    world.Step(0.02f);
    UISystem& ui = UISystem::Of(world);
    EXPECT_NE(ui.Find("Root/ChooseHero/HeroJenny"), nullptr);
    // Guzo is not in the list given to Build(), so the lookup must find no card.
    EXPECT_EQ(ui.Find("Root/ChooseHero/HeroGuzo"), nullptr);
    ASSERT_EQ(chooser.chooseButtons.size(), 3u);
    EXPECT_EQ(chooser.chooseButtons[1].picture->gameObject().GetComponent<Image>()->sprite,
              "heroes/jenny_avatar");
    EXPECT_EQ(chooser.Selected(), HeroType::None);

    HeroType confirmed = HeroType::None;
    chooser.OnClickSelectedHandle.Add([&](HeroType hero) { confirmed = hero; });
    // The button takes a press before any choice: Press() is true while `confirmed` stays None.
    ASSERT_TRUE(ui.Press("Root/ChooseHero/BtnConfirm"));
    EXPECT_EQ(confirmed, HeroType::None);  // nothing chosen yet

    // Two picks in a row show that the highlight moves: after Copo, Jenny's card must be
    // interactable again, back at scale 1 and with its effect visible.
    for (HeroType pick : {HeroType::Jenny, HeroType::Copo}) {
        ASSERT_TRUE(ui.Press("Root/ChooseHero/Hero" +
                             std::string(pick == HeroType::Jenny ? "Jenny" : "Copo") + "/Card"));
        EXPECT_EQ(chooser.Selected(), pick);
        for (const auto& card : chooser.chooseButtons) {
            const bool chosen = card.heroType == pick;
            EXPECT_EQ(card.objButtonSelected->activeSelf(), chosen);
            EXPECT_EQ(card.button->interactable, !chosen);
            EXPECT_FLOAT_EQ(card.picture->transform().localScale().x,
                            chosen ? UIChooseHeroTutorial::kHighlightScale : 1.0f);
            EXPECT_EQ(card.uiEffectButton->color().a > 0, !chosen);
        }
    }
    // The handler must get the latest pick, Copo, not the first one, Jenny.
    ASSERT_TRUE(ui.Press("Root/ChooseHero/BtnConfirm"));
    EXPECT_EQ(confirmed, HeroType::Copo);
}

}  // namespace
}  // namespace kestrel::test
