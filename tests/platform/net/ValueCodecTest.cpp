/*
 * Checks the byte format of values and messages: whatever is encoded decodes to an equal value,
 * and bytes that break the format give an empty result, never a partial one. A single sample
 * covering the value types serves the round trip and the truncation test, while broken inputs are
 * mostly written out byte by byte. Further tests cover the stricter decoding with a type registry
 * and the exact match of types on conversion.
 */
#include "platform/net/Message.h"
#include "platform/net/ValueCodec.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrel::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Uses the values most easily damaged: the limits of the signed integers, a null inside an array,
// nested and empty containers. The text is given with its length of 8, as a plain C string would
// end at the zero byte after 6. The floats are compared exactly, which works because their bits
// are stored unchanged.
Value Sample() {
    return Value(Value::Dictionary{
        {"byte", Value(std::uint8_t{255})},
        {"bool", Value(false)},
        {"i16", Value(std::int16_t{-32768})},
        {"i32", Value(std::numeric_limits<std::int32_t>::min())},
        {"i64", Value(std::numeric_limits<std::int64_t>::max())},
        {"float", Value(-0.125f)},
        {"double", Value(1e300)},
        {"text", Value(std::string("h\xC3\xA9llo\0x", 8))},
        {"bytes", Value(Value::ByteArray{0, 1, 254})},
        {"nested", Value(Value::Array{Value(), Value(glm::vec2(1, 2)), Value(glm::vec3(3, 4, 5)),
                                      Value(Value::Array{Value(std::int16_t{1})})})},
        {"custom", Value(CustomValue{'L', Bytes(12, 9)})},
        {"empty", Value(Value::Dictionary{})},
    });
}

TEST(ValueCodec, EveryTypeSurvivesTheRoundTrip) {
    Value v = Sample();
    auto bytes = ValueCodec::Encode(v);
    auto back = ValueCodec::Decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, v);
}

TEST(ValueCodec, EveryTruncationFailsCleanly) {
    auto bytes = ValueCodec::Encode(Sample());
    // Starts with the empty input and stops one byte short of the whole. Each prefix must fail,
    // because the outer dictionary states its count first and a cut leaves entries missing.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        // Exactly n bytes on the heap, so a read past the end shows up under sanitizers.
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(ValueCodec::Decode(cut)) << "prefix of " << n;
    }
}

TEST(ValueCodec, MalformedInputIsRefused) {
    Bytes deep;
    // Forty arrays of one element inside one another, closed by a value of one byte. Counts and
    // bytes all agree, so only a limit on the depth can refuse it.
    for (int i = 0; i < 40; ++i) deep.insert(deep.end(), {0x7A, 0, 0, 0, 1});
    deep.push_back(0x2A);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Counts are stored high byte first: {0, 0, 0, 2} announces two entries. The array case claims
    // 0x7FFFFFFF elements with one byte left, so reserving room on the word of the count would ask
    // for gigabytes.
    const Case cases[] = {
        {"unknown tag", {0x01}},
        {"bool other than 0 or 1", {0x6F, 2}},
        {"string longer than the buffer", {0x73, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}},
        {"array count beyond the bytes left", {0x7A, 0x7F, 0xFF, 0xFF, 0xFF, 0x2A}},
        {"dictionary count beyond the bytes left", {0x68, 0x00, 0x10, 0x00, 0x00}},
        {"duplicate dictionary key",
         {0x68, 0, 0, 0, 2, 0, 0, 0, 1, 'a', 0x2A, 0, 0, 0, 1, 'a', 0x2A}},
        {"custom block beyond the buffer", {0x63, 'L', 0x00, 0x0C, 1, 2}},
        {"nesting too deep", deep},
        {"trailing bytes", {0x62, 1, 0}},
    };
    for (const auto& tc : cases) EXPECT_FALSE(ValueCodec::Decode(tc.bytes)) << tc.name;
}

TEST(ValueCodec, ARegistryHoldsCustomTypesToTheirCodeAndLength) {
    TypeRegistry types;
    ASSERT_TRUE(types.Register('L', "NetBulletData", 12));
    auto good = ValueCodec::Encode(Value(CustomValue{'L', Bytes(12, 0)}));
    // Correctly formed and one byte short of the registered 12, so only the registry can object;
    // the same goes for the unregistered code below.
    auto wrongLength = ValueCodec::Encode(Value(CustomValue{'L', Bytes(11, 0)}));
    auto unknownCode = ValueCodec::Encode(Value(CustomValue{'Q', Bytes(12, 0)}));
    EXPECT_TRUE(ValueCodec::Decode(good, &types));
    EXPECT_FALSE(ValueCodec::Decode(wrongLength, &types));
    EXPECT_FALSE(ValueCodec::Decode(unknownCode, &types));
    // Without a registry (the relay) any well-formed block passes through unchanged.
    auto relayed = ValueCodec::Decode(unknownCode);
    ASSERT_TRUE(relayed);
    EXPECT_EQ(ValueCodec::Encode(*relayed), unknownCode);
}

TEST(ValueConvert, TypesAreExact) {
    std::int16_t i16 = 0;
    std::int32_t i32 = 0;
    EXPECT_TRUE(FromValue(Value(std::int16_t{5}), i16));
    EXPECT_EQ(i16, 5);
    // Five would fit, but the stored type decides and not the number. Widening is refused too, so
    // sender and receiver must agree on the exact type.
    EXPECT_FALSE(FromValue(Value(std::int32_t{5}), i16));
    EXPECT_FALSE(FromValue(Value(std::int16_t{5}), i32));
    EXPECT_FALSE(FromValue(Value(5.0f), i32));
}

TEST(Message, RoundTripAndStructuralChecks) {
    Message m(OpCode::CreateRoom);
    m.Set(ParamKey::RoomName, std::string("123456")).Set(ParamKey::MaxPlayers, std::int32_t{15});
    m.Set(ParamKey::MaxPlayers, std::int32_t{10});  // replaces, no duplicate
    auto bytes = m.Encode();
    auto back = Message::Decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->op(), OpCode::CreateRoom);
    EXPECT_EQ(back->params().size(), 2u);
    EXPECT_EQ(back->GetOr(ParamKey::MaxPlayers, std::int32_t{0}), std::int32_t{10});
    EXPECT_EQ(back->GetOr(ParamKey::IsOpen, true), true);                   // absent: fallback
    // A present value of the wrong type gives nullopt and not the fallback, so callers can tell a
    // malformed message from one that left the parameter out.
    EXPECT_EQ(back->GetOr(ParamKey::RoomName, std::int32_t{0}), std::nullopt);  // wrong type

    // Operation, parameter count, then pairs of key and value: key 20 appears twice here. The next
    // input announces three parameters and holds one.
    Bytes dup = {4, 2, 20, 0x2A, 20, 0x2A};
    EXPECT_FALSE(Message::Decode(dup));
    Bytes countTooHigh = {4, 3, 20, 0x2A};
    EXPECT_FALSE(Message::Decode(countTooHigh));
    // These bytes decoded well above, so the one extra byte is the sole reason for the refusal.
    bytes.push_back(0);
    EXPECT_FALSE(Message::Decode(bytes));
}

}  // namespace
}  // namespace kestrel::test
