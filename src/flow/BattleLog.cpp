/*
 * Turns a recorded battle into a compact byte string and back, and computes the hashes used to
 * compare battles and content. Encode writes a header, a part that depends on the mode, and a
 * checksum over all bytes before it; Decode reads the same fields in the same order and refuses
 * what does not fit. Writer and Reader, and likewise WriteFlow and ReadFlow, therefore have to
 * change in pairs. ReadFile and WriteFile add only the file handling around those bytes.
 */
#include "flow/BattleLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace kestrel {

namespace {

// There is no terminating zero, so building a string from it needs the explicit length 3.
constexpr char kMagic[3] = {'K', 'B', 'L'};
// The standard 64-bit FNV-1a offset basis and prime. With other values, logs already written would
// fail their checksum.
constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;
// Encode clamps the bot count to this limit and Decode refuses a larger one.
constexpr int kMaxBots = 14;
// The highest hero number Decode accepts; a hero numbered above it is reported as unknown until
// this bound moves.
constexpr std::uint8_t kLastHero = static_cast<std::uint8_t>(HeroType::Chihiron);

// Takes the hash so far and returns the new one, so calls can be chained: hashing "a" and then "b"
// gives the same result as hashing "ab" at once.
std::uint64_t Fnv(std::uint64_t h, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= kFnvPrime;
    }
    return h;
}

class Writer {
public:
    void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    // Writes the low byte first by shifting, so the layout does not depend on the machine: 0x0102
    // becomes 02 01 and six zero bytes.
    void U64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // Stores the bit pattern, not a rounded text, so the value reads back exactly.
    void F32(float v) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    void F64(double v) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        U64(bits);
    }
    void Bytes(const std::string& s) { out_ += s; }
    // Seven bits per byte, lowest first, with the top bit set while more bytes follow. 300 becomes
    // AC 02: its low seven bits 2C with the top bit added, then 300 >> 7 = 2. Values below 128
    // take one byte.
    void Varint(std::uint64_t v) {
        while (v >= 0x80) {
            U8(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        U8(static_cast<std::uint8_t>(v));
    }
    std::string& out() { return out_; }

private:
    std::string out_;
};

// Walks over a string it only refers to, so that string must outlive the reader. The fixed-size
// reads and Bytes return false without moving when too few bytes are left.
class Reader {
public:
    explicit Reader(const std::string& in) : in_(in) {}
    bool U8(std::uint8_t& v) {
        if (at_ + 1 > in_.size()) return false;
        v = static_cast<std::uint8_t>(in_[at_++]);
        return true;
    }
    bool U64(std::uint64_t& v) {
        if (at_ + 8 > in_.size()) return false;
        v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint64_t(static_cast<unsigned char>(in_[at_ + i])) << (8 * i);
        at_ += 8;
        return true;
    }
    bool F32(float& v) {
        if (at_ + 4 > in_.size()) return false;
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= std::uint32_t(static_cast<unsigned char>(in_[at_ + i])) << (8 * i);
        std::memcpy(&v, &bits, sizeof v);
        at_ += 4;
        return true;
    }
    bool F64(double& v) {
        std::uint64_t bits = 0;
        if (!U64(bits)) return false;
        std::memcpy(&v, &bits, sizeof v);
        return true;
    }
    bool Bytes(std::size_t n, std::string& v) {
        if (at_ + n > in_.size()) return false;
        v = in_.substr(at_, n);
        at_ += n;
        return true;
    }
    // Stops after ten bytes, the most a 64-bit value needs; a tenth byte that still announces
    // another one fails. AC 02 gives 2C + (2 << 7) = 44 + 256 = 300. A failed read may already
    // have consumed bytes, so callers give up on the log.
    bool Varint(std::uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t b = 0;
            if (!U8(b)) return false;
            v |= std::uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    std::size_t at() const { return at_; }
    std::size_t left() const { return in_.size() - at_; }

private:
    const std::string& in_;
    std::size_t at_ = 0;
};

// Both ends are included. NaN and the infinities, which raw float bits can hold, fail.
bool InRange(double v, double lo, double hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}

std::uint32_t FloatBits(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

float BitsFloat(std::uint32_t bits) {
    float v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Maps small numbers of either sign to small unsigned ones, which keeps their varints short: 0,
// -1, 1, -2 become 0, 1, 2, 3. A plain cast would turn -1 into a ten-byte varint.
std::uint64_t ZigZag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}

// Undoes ZigZag: for 3 the halved value is 1 and the low bit gives the mask -1, so 1 ^ -1 = -2.
std::int64_t UnZigZag(std::uint64_t v) {
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

// Used by both WriteFlow and ReadFlow, so that they agree on which kinds carry two floats.
bool HasDirection(std::uint8_t kind) {
    return kind == HeroCommand::kMove || kind == HeroCommand::kAim || kind == HeroCommand::kSkill;
}

// Frames as runs of equal lengths, each length as the change of its bits from the run before;
// commands by frame (the change from the one before), kind and what the kind needs.
void WriteFlow(Writer& w, const FlowTape& t) {
    const Time& c = t.clock.time;
    for (float v : {c.time, c.deltaTime, c.unscaledTime, c.unscaledDeltaTime, c.fixedDeltaTime, c.fixedTime,
                    c.timeScale})
        w.F32(v);
    w.Varint(c.frameCount);
    // A negative count would turn into a huge unsigned number in the cast, so it is written as 0.
    w.Varint(static_cast<std::uint64_t>(std::max(0, c.maximumPhysicsSteps)));
    for (double v : {c.timeAsDouble, c.unscaledTimeAsDouble, t.clock.accumulator, t.clock.fixedTime})
        w.F64(v);
    w.U8(t.heroLevel);
    w.Varint(ZigZag(t.league));
    w.Varint(ZigZag(t.serverTables));
    w.Varint(t.frames.size());
    // Frames are compared by bits, not as floats, so 0.0 and -0.0 stay apart and playback gets the
    // exact lengths. Frames a, a, b make two runs: a with length 2 and b with length 1.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> runs;  // bits, length
    for (float f : t.frames) {
        const std::uint32_t bits = FloatBits(f);
        if (!runs.empty() && runs.back().first == bits)
            ++runs.back().second;
        else
            runs.push_back({bits, 1});
    }
    w.Varint(runs.size());
    // The first change is taken from 0 and so carries the whole bit pattern. The signed 64-bit
    // type holds the difference of two 32-bit patterns in either direction.
    std::int64_t previous = 0;
    for (const auto& [bits, length] : runs) {
        w.Varint(length);
        w.Varint(ZigZag(static_cast<std::int64_t>(bits) - previous));
        previous = bits;
    }
    w.Varint(t.commands.size());
    std::uint32_t at = 0;
    for (const FlowTape::Command& c : t.commands) {
        // Commands must be ordered by frame, since the unsigned subtraction would wrap on a step
        // back. Frames 5, 5, 9 are written as 5, 0, 4.
        w.Varint(c.frame - at);
        at = c.frame;
        w.U8(c.command.kind);
        if (HasDirection(c.command.kind)) {
            w.F32(c.command.direction.x);
            w.F32(c.command.direction.y);
        }
        // The order is direction, then a, then b, each only for the kinds that use it. A skill
        // command writes all three, while a move or an aim stops after the direction.
        if (c.command.kind != HeroCommand::kMove && c.command.kind != HeroCommand::kAim) w.U8(c.command.a);
        if (c.command.kind == HeroCommand::kSkill) w.U8(c.command.b);
    }
}

// Empty `error` when read; a cut log says so through `cut`.
bool ReadFlow(Reader& r, FlowTape& t, std::string& error) {
    // Both helpers set the message and return false, so a failing check can leave with a single
    // return.
    auto cut = [&error] {
        error = "the log is cut short";
        return false;
    };
    auto range = [&error](const char* what) {
        error = std::string("the log's ") + what + " is out of range";
        return false;
    };
    Time& c = t.clock.time;
    // These are read at full width and narrowed only after their range checks, so an oversized
    // number cannot shrink into a valid one.
    std::uint64_t frameCount = 0, steps = 0, league = 0, tables = 0, frameTotal = 0, runCount = 0;
    for (float* v : {&c.time, &c.deltaTime, &c.unscaledTime, &c.unscaledDeltaTime, &c.fixedDeltaTime,
                     &c.fixedTime, &c.timeScale})
        if (!r.F32(*v)) return cut();
    if (!r.Varint(frameCount) || !r.Varint(steps)) return cut();
    for (double* v : {&c.timeAsDouble, &c.unscaledTimeAsDouble, &t.clock.accumulator, &t.clock.fixedTime})
        if (!r.F64(*v)) return cut();
    if (!r.U8(t.heroLevel) || !r.Varint(league) || !r.Varint(tables) || !r.Varint(frameTotal) ||
        !r.Varint(runCount))
        return cut();
    constexpr double kMaxClock = 1e8;  // seconds: three years of a game left open
    // Checks the whole clock before the rest of the record is read. The accumulator is measured
    // against this log's own fixed step, so with a step of 0.02 it may hold at most 0.02.
    const bool clockOk =
        InRange(c.time, 0, kMaxClock) && InRange(c.unscaledTime, 0, kMaxClock) &&
        InRange(c.fixedTime, 0, kMaxClock) && InRange(c.timeAsDouble, 0, kMaxClock) &&
        InRange(c.unscaledTimeAsDouble, 0, kMaxClock) && InRange(t.clock.fixedTime, 0, kMaxClock) &&
        InRange(c.unscaledDeltaTime, 0, FlowTape::kMaxFrameSeconds) && InRange(c.timeScale, 0, 100) &&
        InRange(c.deltaTime, 0, 100 * FlowTape::kMaxFrameSeconds) && InRange(c.fixedDeltaTime, 0.001, 0.1) &&
        InRange(t.clock.accumulator, 0, c.fixedDeltaTime) && steps >= 1 && steps <= 64 &&
        frameCount <= (1ull << 40);
    if (!clockOk) return range("clock");
    c.frameCount = frameCount;
    c.maximumPhysicsSteps = static_cast<int>(steps);
    // The log does not store this flag, so it is set here explicitly.
    c.inFixedTimeStep = false;
    if (t.heroLevel < 1 || t.heroLevel > 10) return range("hero level");
    const std::int64_t signedLeague = UnZigZag(league);
    if (signedLeague < 0 || signedLeague > 100) return range("league");
    t.league = static_cast<std::int32_t>(signedLeague);
    const std::int64_t signedTables = UnZigZag(tables);
    if (signedTables < 0 || signedTables > (1 << 30)) return range("server tables' version");
    t.serverTables = static_cast<std::int32_t>(signedTables);
    // A run takes at least two bytes, one for its length and one for its change, so 100 bytes left
    // cannot hold more than 50 runs. The test comes before memory is reserved for the frames.
    if (frameTotal > FlowTape::kMaxFrames || runCount > frameTotal || runCount > r.left() / 2)
        return range("frame count");
    t.frames.reserve(static_cast<std::size_t>(frameTotal));
    std::int64_t bits = 0;
    for (std::uint64_t i = 0; i < runCount; ++i) {
        std::uint64_t length = 0, change = 0;
        if (!r.Varint(length) || !r.Varint(change)) return cut();
        // Adds up the changes from 0, mirroring WriteFlow. The sum must fit 32 bits before it is
        // read as a float.
        bits += UnZigZag(change);
        if (length == 0 || length > frameTotal - t.frames.size() || bits < 0 || bits > 0xffffffffll)
            return range("frame record");
        const float seconds = BitsFloat(static_cast<std::uint32_t>(bits));
        if (!InRange(seconds, 0, FlowTape::kMaxFrameSeconds)) return range("frame time");
        t.frames.insert(t.frames.end(), static_cast<std::size_t>(length), seconds);
    }
    // A run longer than the room left was refused in the loop, so this catches runs that add up to
    // too few frames.
    if (t.frames.size() != frameTotal) return range("frame record");
    std::uint64_t commandCount = 0;
    if (!r.Varint(commandCount)) return cut();
    // A command also takes at least two bytes, its frame change and its kind.
    if (commandCount > FlowTape::kMaxCommands || commandCount > r.left() / 2) return range("command count");
    t.commands.reserve(static_cast<std::size_t>(commandCount));
    std::uint64_t at = 0;
    for (std::uint64_t i = 0; i < commandCount; ++i) {
        FlowTape::Command c;
        std::uint64_t delta = 0;
        std::uint8_t kind = 0;
        if (!r.Varint(delta) || !r.U8(kind)) return cut();
        at += delta;
        // Command frames count from 1 up to the frame total. The change is tested as well as the
        // sum, because a huge one could wrap the sum back into range.
        if (delta > frameTotal || at < 1 || at > frameTotal) return range("command's frame");
        if (kind > HeroCommand::kLastKind) return range("command");
        c.frame = static_cast<std::uint32_t>(at);
        c.command.kind = static_cast<HeroCommand::Kind>(kind);
        if (HasDirection(kind)) {
            if (!r.F32(c.command.direction.x) || !r.F32(c.command.direction.y)) return cut();
            if (!InRange(c.command.direction.x, -2, 2) || !InRange(c.command.direction.y, -2, 2))
                return range("command's direction");
        }
        if (kind != HeroCommand::kMove && kind != HeroCommand::kAim && !r.U8(c.command.a)) return cut();
        if (kind == HeroCommand::kSkill && !r.U8(c.command.b)) return cut();
        // A skill takes 0 to 3 in both a and b, an item 1 to 5 in a, and a rotation lock 0 or 1.
        // The remaining kinds have no limit here.
        const bool valid = kind == HeroCommand::kSkill          ? c.command.a <= 3 && c.command.b <= 3
                           : kind == HeroCommand::kItem         ? c.command.a >= 1 && c.command.a <= 5
                           : kind == HeroCommand::kLockRotation ? c.command.a <= 1
                                                                : true;
        if (!valid) return range("command");
        t.commands.push_back(c);
    }
    return true;
}

}  // namespace

// Writes the fields in the order Decode expects. If the mode calls for a tape that is not set, a
// default one is written in its place, so the layout stays complete.
std::string BattleLog::Encode() const {
    Writer w;
    for (char c : kMagic) w.U8(static_cast<std::uint8_t>(c));
    w.U8(kVersion);
    w.U8(mode);
    w.U64(contentHash);
    w.U64(options.seed);
    w.U8(static_cast<std::uint8_t>(std::clamp(options.bots, 0, kMaxBots)));
    // 0 stands for no chosen hero; Decode then leaves the optional empty.
    w.U8(options.hero ? static_cast<std::uint8_t>(*options.hero) : 0);
    w.F32(options.startPhase);
    w.F32(options.frameSeconds);
    w.F32(options.maxBattleSeconds);
    w.U8(options.pilot ? 1 : 0);
    // The cut counts bytes, and the length goes out as a single byte ahead of the text.
    const std::string who = account.substr(0, kMaxAccountLength);
    w.U8(static_cast<std::uint8_t>(who.size()));
    w.Bytes(who);
    w.U64(frames);
    w.U64(digest);
    if (mode == kRelay) {
        const NetworkTape empty;
        const NetworkTape& t = tape ? *tape : empty;
        w.F32(t.clockRate);
        // Shifted by one because varints are unsigned: -1 is written as 0 and 7 as 8. Decode
        // subtracts it again.
        w.Varint(static_cast<std::uint64_t>(t.createRoomAt + 1));
        w.Varint(t.entries.size());
        std::uint64_t at = 0;
        for (const NetworkTape::Entry& e : t.entries) {
            // Entries have to be in rising order of their round, equal ones allowed, or the
            // unsigned difference wraps.
            w.Varint(e.at - at);  // rounds since the previous entry
            at = e.at;
            w.U8(e.kind);
            w.Varint(e.bytes.size());
            w.Bytes(e.bytes);
        }
    }
    if (mode == kFlow) WriteFlow(w, flow ? *flow : FlowTape{});
    // The hash is computed before U64 appends it, so the checksum covers everything except itself.
    w.U64(Fnv(kFnvOffset, w.out().data(), w.out().size()));
    return std::move(w.out());
}

// The error text must be empty on entry, since the last step takes any text in it as a failure.
// The tapes are parsed before the checksum can be compared, so the reading code has to check
// counts and lengths itself instead of relying on it.
std::optional<BattleLog> BattleLog::Decode(const std::string& bytes, std::string& error) {
    // The mode is not known yet, so the relay limit applies to all logs here; offline and flow
    // logs meet their own limits once the mode has been read.
    if (bytes.size() > kMaxRelayBytes) {
        error = "the log is longer than " + std::to_string(kMaxRelayBytes) + " bytes";
        return std::nullopt;
    }
    Reader r(bytes);
    auto cut = [&error] {
        error = "the log is cut short";
        return std::nullopt;
    };
    std::string magic;
    if (!r.Bytes(3, magic)) return cut();
    if (magic != std::string(kMagic, 3)) {
        error = "this is not a battle log";
        return std::nullopt;
    }
    BattleLog log;
    std::uint8_t version = 0, bots = 0, hero = 0, pilot = 0, accountLength = 0;
    if (!r.U8(version)) return cut();
    if (version != kVersion && version != 1) {
        error = "the log's format version " + std::to_string(version) + " is not 1 or " +
                std::to_string(kVersion);
        return std::nullopt;
    }
    if (!r.U8(log.mode) || !r.U64(log.contentHash) || !r.U64(log.options.seed) || !r.U8(bots) ||
        !r.U8(hero) || !r.F32(log.options.startPhase) || !r.F32(log.options.frameSeconds) ||
        !r.F32(log.options.maxBattleSeconds) || !r.U8(pilot) || !r.U8(accountLength) ||
        !r.Bytes(accountLength, log.account) || !r.U64(log.frames) || !r.U64(log.digest))
        return cut();
    if (log.mode == kOffline && bytes.size() > kMaxBytes) {
        error = "the log is longer than " + std::to_string(kMaxBytes) + " bytes";
        return std::nullopt;
    }
    if (log.mode == kFlow && bytes.size() > kMaxFlowBytes) {
        error = "the log is longer than " + std::to_string(kMaxFlowBytes) + " bytes";
        return std::nullopt;
    }
    // Format version 1 has no flow mode, so such a log gets the same answer as one with an unknown
    // mode.
    if (log.mode == kFlow && version < 2) {
        error = "the log's battle mode is unknown";
        return std::nullopt;
    }
    if (log.mode == kFlow) {
        auto flow = std::make_shared<FlowTape>();
        if (!ReadFlow(r, *flow, error)) return std::nullopt;
        log.flow = std::move(flow);
    }
    if (log.mode == kRelay) {
        auto tape = std::make_shared<NetworkTape>();
        std::uint64_t createRoom = 0, count = 0, at = 0;
        if (!r.F32(tape->clockRate) || !r.Varint(createRoom) || !r.Varint(count)) return cut();
        // An entry takes at least three bytes for its round change, kind and length, so a count
        // above a third of what is left cannot be true. Checking it first bounds the reserve
        // below.
        if (!InRange(tape->clockRate, 1.0f, 1000.0f) || createRoom > (1ull << 40) ||
            count > std::min<std::uint64_t>(kMaxEntries, r.left() / 3)) {
            error = "the log's network record is out of range";
            return std::nullopt;
        }
        tape->createRoomAt = static_cast<std::int64_t>(createRoom) - 1;
        tape->entries.reserve(static_cast<std::size_t>(count));
        for (std::uint64_t i = 0; i < count; ++i) {
            NetworkTape::Entry e;
            std::uint64_t delta = 0, length = 0;
            std::uint8_t kind = 0;
            if (!r.Varint(delta) || !r.U8(kind) || !r.Varint(length)) return cut();
            if (kind > NetworkTape::kDisconnected || length > kMaxMessageBytes || delta > (1ull << 40)) {
                error = "the log's network record is out of range";
                return std::nullopt;
            }
            if (length > r.left() || !r.Bytes(length, e.bytes)) return cut();
            at += delta;
            e.at = at;
            e.kind = static_cast<NetworkTape::Kind>(kind);
            tape->entries.push_back(std::move(e));
        }
        log.tape = std::move(tape);
    }
    // Marks where the checksum starts, which is the number of bytes Encode hashed. It has to be
    // taken before the checksum is read.
    const std::size_t body = r.at();
    std::uint64_t checksum = 0;
    if (!r.U64(checksum)) return cut();
    if (r.at() != bytes.size()) {
        error = "the log has bytes after its end";
        return std::nullopt;
    }
    if (checksum != Fnv(kFnvOffset, bytes.data(), body)) {
        error = "the log's checksum does not match (damaged or altered)";
        return std::nullopt;
    }
    // These header fields are checked after the checksum, so a changed byte in them is reported as
    // damage and not as a bad value. Only the first failing test sets the message.
    if (log.mode != kOffline && log.mode != kRelay && log.mode != kFlow)
        error = "the log's battle mode is unknown";
    else if (bots > kMaxBots)
        error = "the log's bot count is out of range";
    else if (hero > kLastHero)
        error = "the log's hero is unknown";
    else if (!InRange(log.options.startPhase, 1.0f, 600.0f))
        error = "the log's start phase is out of range";
    else if (!InRange(log.options.frameSeconds, 0.001f, 0.1f))
        error = "the log's frame time is out of range";
    else if (!InRange(log.options.maxBattleSeconds, 1.0f, 3600.0f))
        error = "the log's battle time limit is out of range";
    else if (pilot > 1)
        error = "the log's pilot flag is not 0 or 1";
    else if (accountLength > kMaxAccountLength)
        error = "the log's account is too long";
    if (!error.empty()) return std::nullopt;
    log.options.bots = bots;
    if (hero != 0) log.options.hero = static_cast<HeroType>(hero);
    log.options.pilot = pilot == 1;
    return log;
}

std::optional<BattleLog> BattleLog::ReadFile(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    std::string bytes;
    in.seekg(0, std::ios::end);
    // tellg gives -1 on failure, which counts as size 0 here.
    const auto size = static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg()));
    in.seekg(0);
    // Reads at most one byte past the relay limit: that bounds the memory, and the extra byte lets
    // Decode see that the file is too long. For a 10-byte file the buffer has 11 bytes, the read
    // delivers 10 and the next line trims it to 10.
    bytes.resize(std::min(size, kMaxRelayBytes) + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return Decode(bytes, error);
}

// Writes a neighbouring ".part" file and renames it at the end, so a failed write does not leave a
// half-written log under the final name.
bool BattleLog::WriteFile(const std::filesystem::path& path, const std::string& bytes, std::string& error) {
    std::filesystem::path temporary = path;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing before the test brings out write errors that would otherwise stay hidden in the
        // buffer. The enclosing block then closes the file before the rename, which can fail on
        // Windows while it is open.
        out.flush();
        if (!out) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = "cannot rename " + temporary.string() + " to " + path.string() + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

// Takes the document by value because it erases a field. Run time differs between otherwise equal
// battles, so it must not enter the hash. dump writes object keys in sorted order, so the order of
// insertion does not matter.
std::uint64_t BattleLog::DocumentDigest(nlohmann::json document) {
    document.erase("wallSeconds");
    const std::string text = document.dump();
    return Fnv(kFnvOffset, text.data(), text.size());
}

// Folds the relative name and the bytes of each regular file into one hash, so renaming a file
// changes the result as much as editing it.
std::uint64_t BattleLog::ContentHash(const std::filesystem::path& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::filesystem::path relative = std::filesystem::relative(it->path(), dir, ec);
        if (ec) break;
        // Only the "server" folder directly under dir is left out; one deeper down, such as
        // "a/server", has a different relative path and is hashed.
        if (it->is_directory() && relative == "server") {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) files.push_back(relative.generic_string());
    }
    // Directory iteration has no fixed order, so without sorting the same content could hash
    // differently on two machines.
    std::sort(files.begin(), files.end());
    std::uint64_t h = kFnvOffset;
    std::vector<char> buffer(1 << 16);
    for (const std::string& name : files) {
        // The zero separates name and content; without it, name "ab" with content "c" would feed
        // the same bytes as name "a" with content "bc".
        h = Fnv(h, name.data(), name.size() + 1);  // with its terminating zero
        std::ifstream in(dir / name, std::ios::binary);
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            // The last read usually comes up short and ends the loop, but its bytes still count: a
            // file of 70000 bytes is hashed as 65536 and then 4464.
            h = Fnv(h, buffer.data(), static_cast<std::size_t>(in.gcount()));
        }
    }
    return h;
}

}  // namespace kestrel
