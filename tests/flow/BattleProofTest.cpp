// What "ENDGAME" carries to prove its battle: the relay's record of the room (only one the relay
// itself sent), or the offline mark; a result the backend refuses for its proof is not kept.
#include "FlowWorld.h"
#include "flow/BattleRecordKeeper.h"
#include "flow/BattleResults.h"
#include "flow/FlowLinks.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

EventData Record(const std::string& text, int sender) {
    EventData e;
    e.code = BattleRecordKeeper::kRecordEvent;
    e.content = Value(text);
    e.sender = sender;
    return e;
}

TEST(BattleProof, AnOnlineResultCarriesTheRelaysRecordAndARefusedOneIsDropped) {
    FlowWorld f;
    f.Step(5);
    BattleRecordKeeper& keeper = BattleRecordKeeper::Of(*f.world);
    keeper.OnEvent(Record("sealed by the relay", 0));
    keeper.OnEvent(Record("raised by member 2", 2));  // members cannot send as the relay
    BattleResults& results = BattleResults::Of(*f.world);
    const std::string key = results.NewKey("room-1");
    results.AddPending(3, key);
    ASSERT_EQ(results.pending().size(), 1u);
    EXPECT_EQ(results.pending()[0].record, "sealed by the relay");
    std::string failure;
    results.Send(3, key, {}, [&](const std::string& why) { failure = why; });
    const int call = f.LastCall("event", "ENDGAME");
    ASSERT_GE(call, 0);
    EXPECT_EQ(f.backend->calls[call].attributes,
              (nlohmann::json{{"rank", 3}, {"record", "sealed by the relay"}}));
    f.backend->calls[call].callback(
        BackendReply::Failure("RECORD_INVALID", "the battle record cannot be read"));
    EXPECT_NE(failure.find("RECORD_INVALID"), std::string::npos);
    EXPECT_TRUE(results.pending().empty()) << "a result the backend will never pay is not sent again";
}

TEST(BattleProof, AnOfflineResultSaysSoAndAFailedSendIsKept) {
    FlowWorld f;
    f.Step(5);
    ASSERT_TRUE(f.client().SetOfflineMode(true));
    BattleResults& results = BattleResults::Of(*f.world);
    const std::string key = results.NewKey("offline");
    results.AddPending(2, key);
    results.Send(2, key, {}, {});
    const int call = f.LastCall("event", "ENDGAME");
    ASSERT_GE(call, 0);
    EXPECT_EQ(f.backend->calls[call].attributes, (nlohmann::json{{"rank", 2}, {"offline", 1}}));
    f.backend->calls[call].callback(BackendReply::Failure("TIMEOUT", "the backend did not answer in time"));
    EXPECT_EQ(results.pending().size(), 1u) << "a lost answer is sent again later";
}

// The backend keeps a key's first answer for good, so two runs with the same seed, in rooms
// named in the same second, must still send different keys.
TEST(BattleProof, ResultKeysDifferBetweenRunsWithTheSameSeed) {
    FlowWorld a;
    FlowWorld b;
    ASSERT_EQ(FlowLinks::Of(*a.world).seed, FlowLinks::Of(*b.world).seed);
    const std::string keyA = BattleResults::Of(*a.world).NewKey("123456");
    EXPECT_NE(keyA, BattleResults::Of(*b.world).NewKey("123456"));
    EXPECT_NE(keyA, BattleResults::Of(*a.world).NewKey("123456"));
    EXPECT_LE(BattleResults::Of(*a.world).NewKey(std::string(40, 'r')).size(), 64u);
}

}  // namespace
}  // namespace kestrel::test
