/*
 * Pins down what the battle's data looks like on the wire and how it is read back. Custom types
 * are checked as fixed-length byte blocks, alone and through the value codec with a registry;
 * event payloads are checked as typed arrays, including shorter forms that must still decode. The
 * player list is compared as JSON, and the last test sends events through an offline client to see
 * which actor lists reach it. Refused input should give a false or empty result, and for event
 * payloads also leave the target as it was.
 */
#include "battle/NetAnimationData.h"
#include "battle/NetBulletData.h"
#include "battle/NetCustomTypes.h"
#include "battle/NetDeathNotice.h"
#include "battle/NetDeathReport.h"
#include "battle/NetEventIDs.h"
#include "battle/NetLateStart.h"
#include "battle/NetMovermentData.h"
#include "battle/NetSkillData.h"
#include "battle/NetSkillData2.h"
#include "battle/NetSpawnItemDie.h"
#include "battle/PlayerNetworkDataList.h"
#include "battle/RaiseEventCustom.h"
#include "platform/base/Log.h"
#include "platform/net/Message.h"
#include "platform/net/ValueCodec.h"
#include "platform/relaycore/LoopbackRelay.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

// Three 16-bit integers, high byte first: 120 is 00 78 and 1001 is 03 E9. The remaining six bytes
// are zero. Code 0x4C is the letter L.
TEST(NetTypes, BulletDataIsTheDocumentedTwelveBytes) {
    auto block = ToCustom(NetBulletData{120, 1001, 7});
    EXPECT_EQ(block.code, 0x4C);
    EXPECT_EQ(block.bytes, (std::vector<std::uint8_t>{0x00, 0x78, 0x03, 0xE9, 0x00, 0x07, 0, 0, 0, 0, 0, 0}));
}

// Takes a value through every path of one wire type. The used argument is the number of leading
// bytes that carry data; those from there up to length must be written as zero.
template <class T>
void ExpectRoundTrip(const T& value, std::uint8_t code, std::size_t length, std::size_t used) {
    SCOPED_TRACE(T::TypeName);
    EXPECT_EQ(T::TypeCode, code);
    auto block = ToCustom(value);
    ASSERT_EQ(block.bytes.size(), length);
    for (std::size_t i = used; i < length; ++i) EXPECT_EQ(block.bytes[i], 0) << "tail byte " << i;
    // Through the serializer of a client that registered the types.
    TypeRegistry types;
    ASSERT_TRUE(NetCustomTypes::RegisterAll(types));
    auto decoded = ValueCodec::Decode(ValueCodec::Encode(ToValue(value)), &types);
    ASSERT_TRUE(decoded);
    T back{};
    ASSERT_TRUE(FromValue(*decoded, back));
    EXPECT_EQ(back, value);
    // The tail is ignored on reading; a block of another length is refused.
    auto dirty = block;
    // For a type that fills its whole block this loop does nothing, and the read below is a plain
    // second round trip.
    for (std::size_t i = used; i < length; ++i) dirty.bytes[i] = 0xAB;
    ASSERT_TRUE(FromCustom(dirty, back));
    EXPECT_EQ(back, value);
    auto shorter = block;
    shorter.bytes.pop_back();
    EXPECT_FALSE(FromCustom(shorter, back));
    // The length is also enforced when decoding through the registry, not only in FromCustom.
    EXPECT_FALSE(ValueCodec::Decode(ValueCodec::Encode(Value(shorter)), &types));
}

// The used lengths follow from the fields: NetSkillData has a 16-bit id and five floats, 2 + 20 =
// 22 of its 24 bytes, and NetBulletData has three 16-bit integers, 6 of 12. The values include
// negatives and -32768 to exercise the sign.
TEST(NetTypes, EveryTypeHasItsCodeLengthAndZeroTail) {
    NetAnimationData anim;
    anim.speedMove = 1.5f;
    anim.velocityX = -2.0f;
    anim.velocityY = 0.25f;
    anim.attackVelocity = 3.0f;
    anim.triggerMoverment = -7;
    anim.triggerAttack = 1 << 20;
    ExpectRoundTrip(NetMovermentData{1.5f, -2.5f, 3.25f, -4.0f, 270.0f}, 'Z', 20, 20);
    ExpectRoundTrip(anim, 'Y', 24, 24);
    ExpectRoundTrip(NetSkillData{-32768, 1, 2, 3, 0.6f, -0.8f}, 'X', 24, 22);
    ExpectRoundTrip(NetBulletData{-5, 32767, 12}, 'L', 12, 6);
    ExpectRoundTrip(NetSkillData2{9, -9, 1, 0}, 'K', 16, 16);
    ExpectRoundTrip(NetSpawnItemDie{2001, 4.5f, -8.5f, 3, 2}, 'J', 20, 14);
}

// A round trip cannot notice a changed field order, because writer and reader would change
// together. This test fixes the position of one field in the bytes themselves.
TEST(NetTypes, AnimationDataPutsAttackVelocityFirstOnTheWire) {
    NetAnimationData anim;
    anim.attackVelocity = 1.0f;  // 3F 80 00 00
    auto bytes = ToCustom(anim).bytes;
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4),
              (std::vector<std::uint8_t>{0x3F, 0x80, 0, 0}));
}

// The stored pairs lie on the ground plane: the first number becomes x, the second z, and the
// height is passed in. NetSkillData stores its own height, which an argument overrides.
TEST(NetTypes, PositionAndDirectionHelpers) {
    NetMovermentData m{1, 2, 3, 4, 0};
    EXPECT_EQ(m.GetPosition(0.3f), glm::vec3(1, 0.3f, 2));
    // Uses the third and fourth fields, where GetPosition uses the first two.
    EXPECT_EQ(m.GetLagPosition(0.3f), glm::vec3(3, 0.3f, 4));
    NetSkillData s{7, 1, 2, 3, 0.6f, 0.8f};
    EXPECT_EQ(s.GetPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(s.GetPosition(9.0f), glm::vec3(1, 9, 3));
    EXPECT_EQ(s.GetDirection2D(), glm::vec2(0.6f, 0.8f));
    EXPECT_EQ(s.GetDirection3D(), glm::vec3(0.6f, 0, 0.8f));
    NetSkillData2 s2{1, 3, -1, 0};
    EXPECT_EQ(s2.GetPosition(0.5f), glm::vec3(1, 0.5f, 3));
    EXPECT_EQ(s2.GetDirection3D(), glm::vec3(-1, 0, 0));
    EXPECT_EQ((NetSpawnItemDie{1, 4, -8, 0, 0}.GetWeaponPosition(0.2f)), glm::vec3(4, 0.2f, -8));
}

TEST(NetTypes, RegistrationRefusesAClashingCode) {
    TypeRegistry types;
    ASSERT_TRUE(NetCustomTypes::RegisterAll(types));
    EXPECT_TRUE(NetCustomTypes::RegisterAll(types));  // again: the same types, fine
    EXPECT_EQ(types.size(), 6u);
    // The letter L already belongs to NetBulletData, so another name is refused even with the same
    // length of 12.
    EXPECT_FALSE(types.Register('L', "SomethingElse", 12));
}

// The conductor's event payloads: arrays of exactly these wire types, in this order. The death
// report and announcement end with the cause and weapon bytes; the shorter forms sent before the
// cause travelled still read, with cause none.
TEST(NetTypes, BattleEventPayloadsAreTypedArrays) {
    using A = Value::Array;
    using B = std::uint8_t;
    // The cause weapon travels as 1 and shortgun as 3.
    const NetDeathReport shot{1003, 1002, DeathCause::weapon, CommonSkillType::shortgun};
    EXPECT_EQ(shot.Encode(),
              Value(A{Value(std::int16_t{1003}), Value(std::int16_t{1002}), Value(B{1}), Value(B{3})}));
    // A zone death has killer 0; the cause zone travels as 3 and the default skill as 0.
    const NetDeathNotice zone{0, 1002, 7, DeathCause::zone, CommonSkillType::default_skill};
    EXPECT_EQ(zone.Encode(), Value(A{Value(std::int16_t{0}), Value(std::int16_t{1002}), Value(B{7}),
                                     Value(B{3}), Value(B{0})}));
    EXPECT_EQ(NetLateStart({9, 31.5f}).Encode(), Value(A{Value(std::uint8_t{9}), Value(31.5f)}));

    // Starts with values unlike the expected ones, so a field that Decode failed to fill would
    // show.
    NetDeathNotice notice{5, 6, 7};
    const NetDeathNotice skill = NetDeathNotice::Of(DamageSource::Skill(1004), 1002, 12);
    ASSERT_TRUE(NetDeathNotice::Decode(skill.Encode(), notice));
    EXPECT_EQ(notice, skill);
    EXPECT_EQ(notice.Source(), DamageSource::Skill(1004));
    NetDeathReport report;
    ASSERT_TRUE(NetDeathReport::Decode(shot.Encode(), report));
    EXPECT_EQ(report, shot);
    EXPECT_EQ(report.Source(), DamageSource::Weapon(1003, CommonSkillType::shortgun));
    // The old forms.
    ASSERT_TRUE(NetDeathNotice::Decode(
        Value(A{Value(std::int16_t{1004}), Value(std::int16_t{1002}), Value(B{12})}), notice));
    // The target still held a skill cause from the decode above, so the short form has to reset
    // the cause and weapon, not just leave them alone.
    EXPECT_EQ(notice, (NetDeathNotice{1004, 1002, 12, DeathCause::none, CommonSkillType::default_skill}));
    ASSERT_TRUE(NetDeathReport::Decode(Value(A{Value(std::int16_t{0}), Value(std::int16_t{1010})}), report));
    // Here too the target held a weapon cause before, and the two-element form clears it.
    EXPECT_EQ(report, (NetDeathReport{0, 1010}));
    NetLateStart late;
    ASSERT_TRUE(NetLateStart::Decode(NetLateStart{3, 12.5f}.Encode(), late));
    EXPECT_EQ(late, (NetLateStart{3, 12.5f}));

    // Wrong length, a wider integer, an unknown cause or weapon, or not an array: refused, the
    // target untouched.
    const std::vector<Value> badNotices{
        Value(A{Value(std::int16_t{1}), Value(std::int16_t{2})}),
        Value(A{Value(std::int16_t{1}), Value(std::int16_t{2}), Value(B{3}), Value(B{4})}),
        Value(A{Value(std::int16_t{1}), Value(std::int16_t{2}), Value(B{3}), Value(B{5}), Value(B{0})}),
        Value(A{Value(std::int16_t{1}), Value(std::int16_t{2}), Value(B{3}), Value(B{1}), Value(B{4})}),
        Value(A{Value(std::int16_t{1}), Value(std::int16_t{2}), Value(B{3}), Value(B{1}),
                Value(std::int16_t{1})}),
        Value(A{Value(std::int32_t{1}), Value(std::int16_t{2}), Value(std::uint8_t{3})}),
        Value(A{Value(std::int16_t{1}), Value(std::int16_t{2}), Value(std::int16_t{3})}),
        Value(std::int16_t{1})};
    // A notice has three or five elements, so two and four are both refused. Cause 5 and weapon 4
    // are outside the known values, and integers are not converted between widths.
    for (const Value& bad : badNotices) {
        NetDeathNotice kept{5, 6, 7};
        EXPECT_FALSE(NetDeathNotice::Decode(bad, kept));
        EXPECT_EQ(kept, (NetDeathNotice{5, 6, 7}));
    }
    // A report has two or four elements, so one and three are refused here; below them a cause of
    // 9 is unknown.
    EXPECT_FALSE(NetDeathReport::Decode(Value(A{Value(std::int16_t{1})}), report));
    EXPECT_FALSE(NetDeathReport::Decode(Value(A{Value(std::int16_t{1}), Value(std::uint8_t{2})}), report));
    EXPECT_FALSE(NetDeathReport::Decode(Value(A{Value(std::int16_t{1}), Value(std::int16_t{2}), Value(B{1})}),
                                        report));
    EXPECT_FALSE(NetDeathReport::Decode(
        Value(A{Value(std::int16_t{1}), Value(std::int16_t{2}), Value(B{9}), Value(B{0})}), report));
    EXPECT_FALSE(NetLateStart::Decode(Value(A{Value(std::uint8_t{3}), Value(12.5)}), late)) << "a double";
    EXPECT_FALSE(NetLateStart::Decode(Value(std::uint8_t{3}), late));
    // Still the value decoded earlier, so neither refused payload wrote to it.
    EXPECT_EQ(late, (NetLateStart{3, 12.5f}));
}

TEST(PlayerList, MatchesTheDocumentedJson) {
    const std::string text =
        R"({"Items":[{"position2D":{"x":3.5,"y":-12.0},"viewId":1001,"actorNumber":1,"heroLevel":0}]})";
    auto list = PlayerNetworkDataList::FromJson(text);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Items.size(), 1u);
    EXPECT_EQ(list->Items[0].Ground(), glm::vec2(3.5f, -12.0f));
    EXPECT_EQ(list->Items[0].viewId, 1001);
    EXPECT_EQ(list->Items[0].actorNumber, 1);
    EXPECT_EQ(list->Items[0].heroLevel, 0);
    // Both sides are parsed before comparing, so key order and spacing in the output do not
    // matter.
    EXPECT_EQ(nlohmann::json::parse(list->ToJson()), nlohmann::json::parse(text));
    PlayerNetworkDataList bots{{{{-1.25f, 7}, 2003, 4, 9}, {{0, 0}, 2004, 8, 1}}};
    // The parsed result is an optional, so a failed parse would compare as unequal rather than
    // crash.
    EXPECT_EQ(PlayerNetworkDataList::FromJson(bots.ToJson()), bots);
}

TEST(PlayerList, BadTextIsLoggedAndYieldsNothing) {
    LogCapture capture;
    EXPECT_FALSE(PlayerNetworkDataList::FromJson(""));
    EXPECT_FALSE(PlayerNetworkDataList::FromJson(R"({"Items":[{"viewId":"x"}]})"));
    // One error for each of the two bad texts, the empty one included.
    EXPECT_EQ(capture.Count(LogLevel::Error, "player list"), 2u);
    EXPECT_TRUE(capture.Contains("Items[0].viewId"));
}

class EventCatcher : public IRealtimeListener {
public:
    std::vector<EventData> events;
    void OnEvent(const EventData& e) override { events.push_back(e); }
};

TEST(RaiseEventCustom, SendsReliablyToTheListedActorsOnly) {
    // Offline the only member is actor 1: a list naming it loops back, others do not.
    RealtimeClient client;
    // The loopback transport has to be in place before offline mode is switched on.
    client.SetOfflineRelay(&relay::LoopbackRelay::OfflineTransport);
    EventCatcher catcher;
    client.AddListener(&catcher);
    ASSERT_TRUE(client.SetOfflineMode(true));
    // Service drives the client; offline mode and room creation are each followed by one call
    // before the next step relies on them.
    client.Service(0);
    ASSERT_TRUE(client.CreateRoom("solo", {}));
    client.Service(0);
    ASSERT_TRUE(client.InRoom());
    Value late(Value::Array{Value(std::uint8_t{3}), Value(12.5f)});
    // Sending succeeds even when nobody on the list is in the room, so the return value does not
    // show that the event arrived.
    EXPECT_TRUE(RaiseEventCustom::SendEvent(client, NetEventIDs::GM_START_GAME_LATE, late, {2}));
    EXPECT_TRUE(RaiseEventCustom::SendEvent(client, NetEventIDs::GM_START_GAME_LATE, late, {}));
    EXPECT_TRUE(RaiseEventCustom::SendEvent(client, NetEventIDs::GM_START_GAME_LATE, late, {1}));
    client.Service(0);
    // Of three sends only the one naming actor 1 arrives; an empty list means no one, not
    // everyone.
    ASSERT_EQ(catcher.events.size(), 1u);
    EXPECT_EQ(catcher.events[0].code, 105);
    EXPECT_EQ(catcher.events[0].content, late);
}

}  // namespace
}  // namespace kestrel::test
