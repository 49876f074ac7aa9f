// docs/protocol.md's byte examples must be what the code writes, and every example the
// code knows must be in the document.
#include "battle/NetAnimationData.h"
#include "battle/NetBulletData.h"
#include "battle/NetMovermentData.h"
#include "battle/NetSkillData.h"
#include "battle/NetSkillData2.h"
#include "battle/NetSpawnItemDie.h"
#include "platform/net/Frame.h"
#include "platform/net/Message.h"
#include "platform/net/ValueCodec.h"
#include "platform/net/ValueConvert.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace kestrel::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Collects the document's byte examples, keyed by the text before the colon. Lines outside a bytes
// fence and blank lines inside one are skipped. A missing file is reported here and leaves the map
// empty.
std::map<std::string, Bytes> DocumentExamples() {
    std::ifstream in(std::string(KESTREL_SOURCE_DIR) + "/docs/protocol.md");
    EXPECT_TRUE(in.good()) << "docs/protocol.md missing";
    std::map<std::string, Bytes> out;
    std::string line;
    bool inBlock = false;
    while (std::getline(in, line)) {
        if (line.rfind("```", 0) == 0) {
            // Any fence closes an open block, and only the exact bytes fence opens one. A block in
            // another language leaves the flag false at both its ends, so its lines are never
            // parsed.
            inBlock = !inBlock && line == "```bytes";
            continue;
        }
        if (!inBlock || line.empty()) continue;
        auto colon = line.find(':');
        EXPECT_NE(colon, std::string::npos) << line;
        // EXPECT_NE does not leave the function, so the bad line is dropped here. Otherwise npos +
        // 1 would wrap to 0 and the whole line would be read as hex.
        if (colon == std::string::npos) continue;
        // Bytes are hex tokens split by whitespace, one byte each: 03 e9 gives 3 and 233.
        std::istringstream hex(line.substr(colon + 1));
        Bytes bytes;
        std::string h;
        while (hex >> h) bytes.push_back(static_cast<std::uint8_t>(std::stoul(h, nullptr, 16)));
        // emplace keeps the first entry when a name repeats, so its false result is what reveals
        // the duplicate.
        EXPECT_TRUE(out.emplace(line.substr(0, colon), bytes).second) << "duplicate " << line;
    }
    return out;
}

// Gives the payload straight from ToCustom, without passing through ValueCodec::Encode as
// value.custom does.
template <class T>
Bytes Block(const T& v) {
    return ToCustom(v).bytes;
}

// Encodes fixed inputs under the names the document uses. Changing an input or a name here means
// changing the document as well.
std::map<std::string, Bytes> CodeExamples() {
    NetBulletData bullet{120, 1001, 7};
    NetMovermentData move{1.0f, 2.0f, 0.5f, -1.0f, 90.0f};
    NetAnimationData anim;
    anim.speedMove = 1.0f;
    anim.velocityX = 0.5f;
    anim.velocityY = -0.5f;
    anim.attackVelocity = 2.0f;
    anim.triggerMoverment = 1;
    anim.triggerAttack = 0;
    NetSkillData skill{1001, 1.0f, 0.5f, -2.0f, 0.0f, 1.0f};
    NetSkillData2 skill2{1.0f, 2.0f, 0.0f, -1.0f};
    NetSpawnItemDie drop{2001, 4.0f, -8.0f, 3, 2};
    auto enc = [](const Value& v) { return ValueCodec::Encode(v); };
    // Each example gets a fresh writer, so none inherits bytes from another. The result is copied
    // into its own vector because the writer ends with the call.
    auto frame = [](const std::function<void(FrameWriter&)>& write) {
        FrameWriter w;
        write(w);
        return Bytes(w.bytes().begin(), w.bytes().end());
    };
    return {
        {"value.byte", enc(Value(std::uint8_t{7}))},
        {"value.bool", enc(Value(true))},
        {"value.int16", enc(Value(std::int16_t{1001}))},
        {"value.int32", enc(Value(std::int32_t{-2}))},
        {"value.float", enc(Value(1.5f))},
        {"value.string", enc(Value("C0"))},
        {"value.vector2", enc(Value(glm::vec2(3.5f, -12.0f)))},
        {"value.array", enc(Value(Value::Array{Value(std::int16_t{3001}), Value(std::int16_t{7})}))},
        {"value.dictionary", enc(Value(Properties{{"HeroType", Value(std::uint8_t{3})}}))},
        {"value.custom", enc(ToValue(bullet))},
        {"message.ping", Message(OpCode::Ping).Set(ParamKey::ClientTime, std::int64_t{1000}).Encode()},
        {"message.raiseEvent", Message(OpCode::RaiseEvent)
                                   .Set(ParamKey::EventCode, std::uint8_t{100})
                                   .Set(ParamKey::Data, std::uint8_t{15})
                                   .Set(ParamKey::Receivers, std::uint8_t{1})
                                   .Encode()},
        {"frame.message", frame([](FrameWriter& w) {
             w.Message(Message(OpCode::Ping).Set(ParamKey::ClientTime, std::int64_t{1000}).Encode());
         })},
        {"frame.update", frame([&](FrameWriter& w) { w.Update(1001, 5000, enc(Value(std::uint8_t{7}))); })},
        {"frame.event", frame([&](FrameWriter& w) { w.Event(100, 1, {}, enc(Value(std::uint8_t{15}))); })},
        {"frame.eventTargeted", frame([&](FrameWriter& w) {
             const std::int32_t targets[] = {2, 3};
             w.Event(100, EventFlags::Targeted, targets, enc(Value(std::uint8_t{15})));
         })},
        {"frame.relay", frame([&](FrameWriter& w) {
             // Three entries share one frame, in this order. The stream time 4990 lies 10 below
             // the base of 5000, so swapping the two would show in the bytes.
             w.TimeBase(5000);
             w.StreamData(1, 1001, 4990, enc(Value(std::uint8_t{7})));
             w.EventData(2, 100, enc(Value(std::uint8_t{15})));
         })},
        {"NetBulletData", Block(bullet)},
        {"NetMovermentData", Block(move)},
        {"NetAnimationData", Block(anim)},
        {"NetSkillData", Block(skill)},
        {"NetSkillData2", Block(skill2)},
        {"NetSpawnItemDie", Block(drop)},
    };
}

TEST(ProtocolDocument, ByteExamplesMatchTheCode) {
    auto doc = DocumentExamples();
    auto code = CodeExamples();
    for (const auto& [name, bytes] : code) {
        auto it = doc.find(name);
        ASSERT_NE(it, doc.end()) << "docs/protocol.md lacks the example " << name;
        EXPECT_EQ(it->second, bytes) << name;
        // And the documented bytes read back as the same value.
        if (name.rfind("value.", 0) == 0) {
            // Decodes the documented bytes and encodes them again, which checks the reading side
            // without comparing Value objects. Only names starting with value. take this path, as
            // message and frame examples are not bare values.
            auto v = ValueCodec::Decode(it->second);
            ASSERT_TRUE(v) << name;
            EXPECT_EQ(ValueCodec::Encode(*v), bytes) << name;
        }
    }
    // The reverse direction: an example that only the document has would go unnoticed in the loop
    // above.
    for (const auto& [name, bytes] : doc)
        EXPECT_TRUE(code.count(name)) << "untested example in the document: " << name;
}

}  // namespace
}  // namespace kestrel::test
