/*
 * Checks how colour-tagged strings are split into runs of text, each with its own colour, and how
 * the tags vanish from what is drawn. A table gives exact runs for good and malformed input, and a
 * sweep over each prefix of one string compares the parser with a simple tag eraser. A round trip
 * then sends names through Escape and Parse to show that user text cannot act as markup. The last
 * test reads the same results through a Text component, whose runs must follow later changes of
 * colour and of the rich text switch.
 */
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"

#include "UIScene.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kestrel::test {
namespace {

// The alpha is 0.5 rather than 1, so a tagged run that ignored the base alpha would fail the
// comparison.
constexpr Color kBase{0.2f, 0.4f, 0.6f, 0.5f};
constexpr Color kGreen{0x61 / 255.0f, 1, 0, 0.5f};  // #61FF00 under the base alpha
constexpr Color kLime{0xAC / 255.0f, 1, 0, 0.5f};
// An eight-digit tag brings its own alpha, which multiplies the base alpha instead of replacing
// it: 0x80 / 255 is about 0.502, times 0.5 gives about 0.251.
constexpr Color kRedHalf{1, 0, 0, (0x80 / 255.0f) * 0.5f};
constexpr Color kBlue{0, 0, 1, 0.5f};

struct ParseCase {
    const char* text;
    std::vector<TextRun> runs;
};

// Closing a nested tag goes back to the enclosing colour, so "d" is green again after the blue
// "c". Neighbours of equal colour join into one run, which is why two green tags give a single
// "xy", and a tag pair around nothing gives no run at all. A tag left open colours the rest of the
// text.
TEST(RichText, ColourTagsBecomeRunsAndMalformedTagsStayText) {
    const ParseCase cases[] = {
        {"", {}},
        {"plain", {{"plain", kBase, false}}},
        {"Ann take <color=#61FF00>hp</color>", {{"Ann take ", kBase, false}, {"hp", kGreen, true}}},
        {"<color=#ACFF00>00:30</color>", {{"00:30", kLime, true}}},
        {"<COLOR=#acff00>lower</Color>!", {{"lower", kLime, true}, {"!", kBase, false}}},
        {"<color=#FF000080>half</color>", {{"half", kRedHalf, true}}},
        {"a<color=#61FF00>b<color=#0000FF>c</color>d</color>e",
         {{"a", kBase, false},
          {"b", kGreen, true},
          {"c", kBlue, true},
          {"d", kGreen, true},
          {"e", kBase, false}}},
        {"<color=#61FF00>to the end", {{"to the end", kGreen, true}}},
        {"<color=#61FF00>x</color><color=#61FF00>y</color>", {{"xy", kGreen, true}}},
        {"<color=#61FF00></color>", {}},
        // Malformed: kept exactly as written.
        {"<color=#12345>x</color>", {{"<color=#12345>x</color>", kBase, false}}},
        {"<color=#1234567>x", {{"<color=#1234567>x", kBase, false}}},
        {"<color=#GG0000>x", {{"<color=#GG0000>x", kBase, false}}},
        {"<color=red>x</color>", {{"<color=red>x</color>", kBase, false}}},
        {"<color=#61FF00", {{"<color=#61FF00", kBase, false}}},
        {"<color #61FF00>x", {{"<color #61FF00>x", kBase, false}}},
        {"stray</color> close", {{"stray</color> close", kBase, false}}},
        {"<b>bold</b>", {{"<b>bold</b>", kBase, false}}},
        {"<<color=#0000FF>x</color", {{"<", kBase, false}, {"x</color", kBlue, true}}},
        {"<", {{"<", kBase, false}}},
    };
    for (const ParseCase& c : cases) {
        std::vector<TextRun> runs = RichText::Parse(c.text, kBase);
        // The loop below indexes both lists with the same i, so a difference in length has to end
        // the test here.
        ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text) << c.text << " run " << i;
            EXPECT_EQ(runs[i].tagged, c.runs[i].tagged) << c.text << " run " << i;
            EXPECT_NEAR(runs[i].color.r, c.runs[i].color.r, 1e-6f) << c.text << " run " << i;
            EXPECT_NEAR(runs[i].color.g, c.runs[i].color.g, 1e-6f) << c.text << " run " << i;
            EXPECT_NEAR(runs[i].color.b, c.runs[i].color.b, 1e-6f) << c.text << " run " << i;
            EXPECT_NEAR(runs[i].color.a, c.runs[i].color.a, 1e-6f) << c.text << " run " << i;
        }
    }
}

TEST(RichText, EveryCutOfATaggedTextKeepsThePartialTagAsText) {
    // Truncations stand in for text cut off mid-tag: only whole tags disappear.
    const std::string full = "<color=#61FF00>ab</color>c<color=#FF000080>d</color>";
    // The bound is inclusive so that both the empty string and the whole text are tried.
    for (std::size_t n = 0; n <= full.size(); ++n) {
        std::string cut = full.substr(0, n);
        std::string expected = cut;
        for (const char* tag : {"<color=#61FF00>", "<color=#FF000080>", "</color>"}) {
            // Each erase shifts the text, so the search starts again from the front until no whole
            // tag is left. A cut after 14 characters, "<color=#61FF00", matches nothing and stays;
            // one more character completes the tag and leaves "".
            for (std::size_t at; (at = expected.find(tag)) != std::string::npos;)
                expected.erase(at, std::strlen(tag));
        }
        std::string joined;
        for (const TextRun& run : RichText::Parse(cut, Color::White())) joined += run.text;
        EXPECT_EQ(joined, expected) << cut;
    }
    EXPECT_EQ(RichText::StripTags(full), "abcd");
}

TEST(RichText, EscapedNamesDrawExactlyAsTyped) {
    // "a&lt;b" and "&amp;&" already look escaped. They come back as typed only if Escape also
    // encodes the ampersand, not just the angle bracket.
    const char* names[] = {"<color=#FF0000>Red</color>", "</color>x", "a&lt;b", "&amp;&",
                           "<<color=#61FF00>",           "plain",     ""};
    for (const char* name : names) {
        std::string escaped = RichText::Escape(name);
        // The name sits inside a blue tag with plain text behind it, so a name that closed the tag
        // early or opened another would change the drawn text or the last run.
        std::vector<TextRun> runs = RichText::Parse("<color=#0000FF>" + escaped + "</color> took it", kBase);
        std::string drawn;
        for (const TextRun& run : runs) drawn += run.text;
        EXPECT_EQ(drawn, std::string(name) + " took it") << name;
        // The name cannot open or close a colour: the text after it keeps the base colour.
        ASSERT_FALSE(runs.empty()) << name;
        EXPECT_FALSE(runs.back().tagged) << name;
        // StripTags must decode the escapes as well as remove tags, or "a&lt;b" would not return
        // to its typed form.
        EXPECT_EQ(RichText::StripTags(escaped), name);
    }
    // Unescaped, the same name would recolour the line: what the escape is for.
    EXPECT_EQ(RichText::StripTags("<color=#FF0000>Red</color>"), "Red");
}

TEST(Text, LabelsGiveRunsInTheirColourAndCanTurnTagsOff) {
    UIScene scene;
    GameObject& object = scene.world.CreateObject("label");
    Text& text = object.AddComponent<Text>();
    text.SetText("Bo take <color=#61FF00>mischief</color>");
    text.SetColor(Color::White());
    EXPECT_EQ(text.plainText(), "Bo take mischief");
    ASSERT_EQ(text.runs().size(), 2u);
    EXPECT_EQ(text.runs()[0].color, Color::White());
    // The text is not set again, so runs() has to pick up the new colour by itself. The untagged
    // run takes it whole, while the tagged run keeps its own hue and takes only the alpha: 1 *
    // 0.5.
    text.SetColor(Color::Black().WithAlpha(0.5f));
    EXPECT_EQ(text.runs()[0].color, Color::Black().WithAlpha(0.5f));
    EXPECT_NEAR(text.runs()[1].color.a, 0.5f, 1e-6f);
    // A plain field is written here with no setter to announce it, so the next plainText() and
    // runs() must notice the change themselves.
    text.richText = false;
    EXPECT_EQ(text.plainText(), "Bo take <color=#61FF00>mischief</color>");
    ASSERT_EQ(text.runs().size(), 1u);
    // The test added only a Text, so the RectTransform has to be there without being asked for.
    EXPECT_NE(object.GetComponent<RectTransform>(), nullptr);
}

}  // namespace
}  // namespace kestrel::test
