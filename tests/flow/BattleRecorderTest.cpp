/*
 * Feeds hand-made events to the recorder of a real session instead of waiting for a fight. The
 * battle is first stepped until it plays, so that the recorder knows its characters; encoded death
 * notices and end announcements then go straight to OnEvent, and the test reads back kills, ranks,
 * causes and the winner.
 */
#include "battle/NetDeathNotice.h"
#include "battle/NetEventIDs.h"
#include "flow/BattleContent.h"
#include "flow/BattleSession.h"
#include "foundation/ContentFiles.h"
#include "platform/base/Log.h"
#include "platform/core/World.h"
#include "platform/realtime/RealtimeSystem.h"
#include "support/LogGuards.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrel::test {
namespace {

// Builds the event that announces a death. Killer 0 stands for nobody, and a caller that leaves
// out cause and weapon gets a bomb kill.
EventData Death(int killer, int dier, int rank, DeathCause cause = DeathCause::weapon,
                CommonSkillType weapon = CommonSkillType::bomb) {
    EventData e;
    e.code = NetEventIDs::GM_HAS_PLAYER_DEAD;
    e.sender = 1;  // the offline master
    e.content =
        NetDeathNotice{std::int16_t(killer), std::int16_t(dier), std::uint8_t(rank), cause, weapon}.Encode();
    return e;
}

// Deaths give ranks, killers and causes; the winner is the one the conductor names, once.
TEST(BattleRecorder, RanksComeFromNumberedDeathsAndTheWinnerFromTheAnnouncement) {
    ScopedLogOutput quiet(false);
    World world;
    world.AddSystem<RealtimeSystem>();
    BattleOptions options;
    options.seed = 2;
    options.bots = 2;
    options.startPhase = 2;
    BattleSession session(world, BattleContent::Load(ContentFiles::ResolveDir()), options);
    ASSERT_TRUE(session.EnterOffline());
    for (int i = 0; i < 1000 && !session.IsPlaying(); ++i) {
        world.Step(0.02f);
        session.AfterFrame();
    }
    BattleRecorder& recorder = session.recorder();
    // The local player and two bots.
    ASSERT_EQ(recorder.characters().size(), 3u);
    std::vector<int> ids;
    for (const auto& [id, c] : recorder.characters()) ids.push_back(id);

    ASSERT_EQ(ids[0], 1001) << "the local player";
    recorder.OnEvent(Death(ids[1], ids[2], 3, DeathCause::weapon, CommonSkillType::shortgun));
    // Rank 2 leaves a single character alive, yet the recorder must not work out the winner from
    // that.
    recorder.OnEvent(Death(0, ids[0], 2, DeathCause::zone, CommonSkillType::default_skill));
    EXPECT_FALSE(recorder.winner()) << "nobody wins before the announcement";
    EXPECT_EQ(recorder.characters().at(ids[1]).kills, 1);
    EXPECT_EQ(recorder.characters().at(ids[2]).rank, 3);
    EXPECT_EQ(recorder.characters().at(ids[2]).cause, BattleRecorder::Cause::weapon);
    EXPECT_EQ(recorder.characters().at(ids[2]).weapon, CommonSkillType::shortgun) << "as announced";
    EXPECT_EQ(recorder.characters().at(ids[0]).cause, BattleRecorder::Cause::zone);
    EventData end;
    end.code = NetEventIDs::GM_END_GAME;
    end.sender = 1;
    // The announcement carries just the winner's id, as a 16-bit number.
    end.content = Value(std::int16_t(ids[1]));
    recorder.OnEvent(end);
    ASSERT_TRUE(recorder.winner());
    EXPECT_EQ(*recorder.winner(), ids[1]);
    EXPECT_EQ(recorder.characters().at(ids[1]).rank, 1);
    // It names another character, so a recorder that took the latest announcement would be caught.
    end.content = Value(std::int16_t(ids[2]));
    recorder.OnEvent(end);  // a repeated announcement changes nothing
    EXPECT_EQ(*recorder.winner(), ids[1]);
    recorder.OnEvent(Death(0, ids[1], 1));  // the winner later dies in the zone: it stays the winner
    EXPECT_EQ(recorder.characters().at(ids[1]).rank, 1);
    // The rank would be 1 either way; the cause still being none is what shows that the late death
    // was not recorded.
    EXPECT_EQ(recorder.characters().at(ids[1]).cause, BattleRecorder::Cause::none);
}

}  // namespace
}  // namespace kestrel::test
