// The game's own offline battle (the lobby's battle button with PASS_FIND_MATCH), recorded
// while it is played and played again in a new world: by the pilot at a fixed frame, and by
// commands like a person's controls at a varying frame. Then what the backend's check makes of
// the log: another account's, one cut before the end, and logs with values no game records.
#include "FlowWorld.h"
#include "character/CharacterLinks.h"
#include "character/HeroCommands.h"
#include "character/PlayerManager.h"
#include "flow/BattleRecorder.h"
#include "flow/BattleReplay.h"
#include "flow/FlowUI.h"
#include "flow/NetworkMgr.h"
#include "flow/OfflineBattleTape.h"
#include "flow/UIButtonBattle.h"
#include "foundation/Constant.h"
#include "foundation/KestrelConfig.h"
#include "platform/base/Random.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace kestrel::test {
namespace {

struct Played {
    BattleLog log;
    std::map<int, int> ranks;  // player id -> rank, as the playing world saw them
    int localRank = 0;
    std::size_t bytes = 0;
};

// Plays one offline battle from the lobby; with `human` the hero has no pilot and is steered
// by commands through the controls' funnel while the frame length varies.
Played PlayOffline(bool human) {
    auto relay = relay::LoopbackRelay::Create();
    FlowWorld::Setup setup;
    setup.loopback = relay;
    setup.pilot = !human;
    FlowWorld f(std::move(setup));
    f.links().entropy = [n = std::uint64_t{40}]() mutable { return ++n; };
    KestrelConfig::Of(*f.world)->PASS_FIND_MATCH = true;
    Ref<PlayerManager> hero;
    CharacterLinks::Of(*f.world).OnLocalHeroInitiate.Add([&hero](PlayerManager& h) { hero = Ref(&h); });
    BattleRecorder recorder(*f.world);
    f.client().AddListener(&recorder);
    f.world->scenes().LoadScene(Constant::SCENE_MENU);
    EXPECT_TRUE(f.StepUntil([&] { return NetworkMgr::Of(*f.world)->IsJoinLobby; }, 200));
    UIButtonBattle* button = f.world->FindObjectOfType<UIButtonBattle>();
    EXPECT_TRUE(button && button->btnBattle && flowui::Tap(*f.world, button->btnBattle->gameObject()));
    OfflineBattleTape* tape = OfflineBattleTape::Of(*f.world);
    Random script(99);
    auto sentLog = [&f] {
        const int call = f.LastCall("event", "ENDGAME");
        return call < 0 ? std::string() : f.backend->calls[call].attributes.value("battleLog", std::string());
    };
    int after = -1;  // frames played since the result went out
    for (int frame = 0; frame < 60000 && after < 50; ++frame) {
        if (after >= 0 || !sentLog().empty()) ++after;
        float seconds = FlowWorld::kFrame;
        if (human) {
            seconds = 0.012f + 0.018f * static_cast<float>(script.NextUInt32() % 1000) / 1000.0f;
            if (PlayerManager* h = hero.get(); h && frame % 30 == 0) {
                const float angle = static_cast<float>(script.NextUInt32() % 628) / 100.0f;
                const glm::vec2 way{std::cos(angle), std::sin(angle)};
                HeroCommands::Issue(*h, {HeroCommand::kMove, way});
                if (frame % 90 == 0) HeroCommands::Issue(*h, {HeroCommand::kAim, way});
                if (frame % 60 == 0)
                    HeroCommands::Issue(*h, {HeroCommand::kSkill, way,
                                             static_cast<std::uint8_t>(CommonSkillType::default_skill), 0});
                if (frame % 600 == 0)
                    HeroCommands::Issue(
                        *h, {HeroCommand::kItem, glm::vec2(0.0f), static_cast<std::uint8_t>(ItemType::hp)});
            }
        }
        f.world->Step(seconds);
        recorder.Poll();
    }
    f.client().RemoveListener(&recorder);
    Played out;
    // The result screen sent the log with the result, as hex.
    const std::string hex = sentLog();
    EXPECT_FALSE(hex.empty()) << "no ENDGAME with a battle log";
    EXPECT_FALSE(tape->recording());
    std::string bytes, error;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    auto log = BattleLog::Decode(bytes, error);
    EXPECT_TRUE(log.has_value()) << error;
    if (!log) return out;
    out.bytes = bytes.size();
    out.log = *log;
    for (const auto& [id, c] : recorder.characters()) {
        out.ranks[id] = c.rank;
        if (!c.bot) out.localRank = c.rank;
    }
    return out;
}

const Played& Recorded(bool human) {
    static std::map<bool, Played> played;
    if (!played.count(human)) played[human] = PlayOffline(human);
    return played[human];
}

std::uint64_t Hash() {
    static const std::uint64_t hash = BattleLog::ContentHash(ContentDir());
    return hash;
}

// The test's battles bring the bots after 3 s, not the content's wait; no real-time bound, as
// what a log pays must not depend on how fast this machine replays it.
BattleReplay::Limits QuickStart() {
    BattleReplay::Limits limits;
    limits.anyStartPhase = true;
    limits.maxWallSeconds = 0;
    return limits;
}

class OfflineBattleTapeTest : public ::testing::TestWithParam<bool> {};

TEST_P(OfflineBattleTapeTest, TheRecordedBattlePlaysAgainToTheSameRanks) {
    const Played& played = Recorded(GetParam());
    ASSERT_GT(played.localRank, 0);
    EXPECT_LT(played.bytes, BattleLog::kMaxFlowBytes);
    if (GetParam()) {
        EXPECT_GT(played.log.flow->commands.size(), 10u);
    }
    std::string error;
    auto decoded = BattleLog::Decode(played.log.Encode(), error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->flow->frames, played.log.flow->frames);
    EXPECT_EQ(decoded->flow->commands, played.log.flow->commands);

    BattleReplay::Replayed replayed = BattleReplay::Replay(SharedContent(), Hash(), *decoded);
    ASSERT_EQ(replayed.status, BattleReplay::kOk) << replayed.problem;
    // Every death the replay saw, the playing world saw with the same rank (it played on longer).
    int ranked = 0;
    for (const auto& c : replayed.document["characters"]) {
        const int rank = c["rank"].get<int>();
        if (rank == 0) continue;
        ++ranked;
        EXPECT_EQ(played.ranks.at(c["playerId"].get<int>()), rank) << c.dump();
    }
    EXPECT_GT(ranked, 0);
    EXPECT_EQ(BattleReplay::LocalRank(replayed.document), played.localRank);

    BattleReplay::Verdict verdict =
        BattleReplay::Verify(SharedContent(), Hash(), played.log.Encode(), played.log.account, QuickStart());
    EXPECT_EQ(verdict.status, BattleReplay::kOk) << verdict.problem;
    EXPECT_EQ(verdict.rank, played.localRank);
}

INSTANTIATE_TEST_SUITE_P(Players, OfflineBattleTapeTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Commands" : "Pilot"; });

TEST(OfflineBattleTapeVerify, AnotherAccountsOrACutLogPaysNothing) {
    const Played& played = Recorded(true);
    ASSERT_GT(played.localRank, 0);
    const BattleReplay::Limits limits = QuickStart();
    EXPECT_EQ(
        BattleReplay::Verify(SharedContent(), Hash(), played.log.Encode(), played.log.account + "x", limits)
            .status,
        BattleReplay::kWrongAccount);
    // Stopped long before the hero's end: the replay holds no rank for it.
    BattleLog cut = played.log;
    cut.flow = std::make_shared<FlowTape>(*played.log.flow);
    cut.flow->frames.resize(200);
    std::erase_if(cut.flow->commands, [](const FlowTape::Command& c) { return c.frame > 200; });
    BattleReplay::Verdict verdict =
        BattleReplay::Verify(SharedContent(), Hash(), cut.Encode(), cut.account, limits);
    EXPECT_EQ(verdict.status, BattleReplay::kFailed) << verdict.problem;
    EXPECT_EQ(verdict.rank, 0);
    // Unless allowed, a battle whose bots came after another wait than the content's pays nothing.
    EXPECT_EQ(BattleReplay::Verify(SharedContent(), Hash(), played.log.Encode(), played.log.account,
                                   BattleReplay::Limits{})
                  .status,
              BattleReplay::kUnreadable);
}

// Values the recording game never writes are refused before anything runs.
TEST(OfflineBattleTapeVerify, OutOfRangeValuesAreRefused) {
    BattleLog base;
    base.mode = BattleLog::kFlow;
    base.account = "u1";
    base.flow = std::make_shared<FlowTape>();
    base.flow->frames = {0.02f, 0.02f, 0.017f};
    base.flow->commands = {{1, {HeroCommand::kMove, {1, 0}}}, {3, {HeroCommand::kItem, {0, 0}, 4}}};
    std::string error;
    ASSERT_TRUE(BattleLog::Decode(base.Encode(), error)) << error;
    struct Case {
        const char* what;
        std::function<void(FlowTape&)> change;
    };
    const Case cases[] = {
        {"a frame of a second", [](FlowTape& t) { t.frames[1] = 1.0f; }},
        {"a NaN frame", [](FlowTape& t) { t.frames[0] = std::nanf(""); }},
        {"a command past the last frame", [](FlowTape& t) { t.commands[1].frame = 4; }},
        {"a command at frame 0", [](FlowTape& t) { t.commands[0].frame = 0; }},
        {"an unknown item", [](FlowTape& t) { t.commands[1].command.a = 9; }},
        {"a direction far off the unit circle", [](FlowTape& t) { t.commands[0].command.direction.x = 50; }},
        {"a hero level of 0", [](FlowTape& t) { t.heroLevel = 0; }},
        {"a negative league", [](FlowTape& t) { t.league = -1; }},
        {"a negative clock", [](FlowTape& t) { t.clock.time.timeAsDouble = -5; }},
        {"a physics remainder over a step", [](FlowTape& t) { t.clock.accumulator = 1; }},
    };
    for (const Case& c : cases) {
        BattleLog changed = base;
        changed.flow = std::make_shared<FlowTape>(*base.flow);
        c.change(*changed.flow);
        error.clear();
        EXPECT_FALSE(BattleLog::Decode(changed.Encode(), error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // A version 1 log had no such battles: its mode 2 is unknown.
    std::string old = base.Encode();
    old[3] = 1;
    error.clear();
    EXPECT_FALSE(BattleLog::Decode(old, error));
    EXPECT_NE(error.find("mode"), std::string::npos) << error;
}

}  // namespace
}  // namespace kestrel::test
