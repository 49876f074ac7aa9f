// Golden battles: the offline battle of each seed below must give the same document as when its
// hash was recorded, so a change that moves any character, hit, pick-up or rank by one frame
// shows up here. The document is the one `kestrel-headless battle --offline --bots 14 --seed N
// --json` prints, without "wallSeconds" (the only part that depends on the machine), hashed as
// its compact dump (keys in order) with 64-bit FNV-1a.
#include "flow/BattleContent.h"
#include "flow/HeadlessBattle.h"
#include "foundation/ContentFiles.h"
#include "platform/base/Log.h"
#include "support/LogGuards.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

namespace kestrel::test {
namespace {

struct Golden {
    std::uint64_t seed;
    const char* hash;  // 16 hex digits
};

// Recorded from the battles as they were; replace a value only for a change meant to alter battles.
constexpr Golden kGolden[] = {
    {1, "9252bd81fb87051e"}, {2, "088a8c5ffb002fc7"}, {3, "21b9d359905eba1b"},
    {4, "66e4c026d0c75a3c"}, {5, "cd7affe75ec929e0"},
};

void PrintTo(const Golden& golden, std::ostream* out) {
    *out << "seed " << golden.seed;
}

std::string Fnv1a64(const std::string& text) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

// The machine-independent part of a battle document, as text.
std::string Canonical(nlohmann::json document) {
    document.erase("wallSeconds");
    return document.dump();
}

class GoldenBattle : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenBattle, DocumentHashIsUnchanged) {
    const Golden golden = GetParam();
    ScopedLogOutput quiet(false);
    static const std::shared_ptr<const BattleContent> content =
        BattleContent::Load(ContentFiles::ResolveDir());
    // One pilot and fourteen bots offline; no hero named, so the battle's random generator picks it.
    BattleOptions options;
    options.seed = golden.seed;
    options.bots = 14;

    const HeadlessBattle::Outcome outcome = HeadlessBattle::RunOffline(content, options);
    ASSERT_EQ(outcome.status, HeadlessBattle::kOk) << outcome.problem;
    const std::string text = Canonical(outcome.document);
    const std::string actual = Fnv1a64(text);
    EXPECT_EQ(actual, golden.hash)
        << "seed " << golden.seed << ": the battle document changed\n"
        << "  expected hash " << golden.hash << "\n  actual hash   " << actual << "\n"
        << "  document: " << text << "\n"
        << "If the change is meant to alter battles, compare the documents of the old and new builds\n"
        << "(kestrel-headless battle --offline --bots 14 --seed " << golden.seed << " --json), then put\n"
        << "the actual hash in kGolden of tests/flow/GoldenBattleTest.cpp.";
}

INSTANTIATE_TEST_SUITE_P(Seeds, GoldenBattle, ::testing::ValuesIn(kGolden),
                         [](const ::testing::TestParamInfo<Golden>& info) {
                             return "Seed" + std::to_string(info.param.seed);
                         });

// The canonical form drops only the wall-clock time and hashes stably.
TEST(GoldenBattleHash, CanonicalFormIgnoresOnlyWallSeconds) {
    const auto a =
        nlohmann::json::parse(R"({"seed":1,"winner":1004,"wallSeconds":1.5,"battleSeconds":220.07})");
    auto b = a;
    b["wallSeconds"] = 9.25;
    EXPECT_EQ(Fnv1a64(Canonical(a)), Fnv1a64(Canonical(b)));
    b["battleSeconds"] = 220.09;
    EXPECT_NE(Fnv1a64(Canonical(a)), Fnv1a64(Canonical(b)));
    // The published FNV-1a 64 values of "" and "a".
    EXPECT_EQ(Fnv1a64(""), "cbf29ce484222325");
    EXPECT_EQ(Fnv1a64("a"), "af63dc4c8601ec8c");
}

}  // namespace
}  // namespace kestrel::test
