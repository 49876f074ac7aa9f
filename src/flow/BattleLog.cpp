#include "flow/BattleLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace kestrel {

namespace {

constexpr char kMagic[3] = {'K', 'B', 'L'};
constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;
constexpr int kMaxBots = 14;
constexpr std::uint8_t kLastHero = static_cast<std::uint8_t>(HeroType::Chihiron);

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
    void U64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void F32(float v) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    void Bytes(const std::string& s) { out_ += s; }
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
    bool Bytes(std::size_t n, std::string& v) {
        if (at_ + n > in_.size()) return false;
        v = in_.substr(at_, n);
        at_ += n;
        return true;
    }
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

bool InRange(float v, float lo, float hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}

}  // namespace

std::string BattleLog::Encode() const {
    Writer w;
    for (char c : kMagic) w.U8(static_cast<std::uint8_t>(c));
    w.U8(kVersion);
    w.U8(mode);
    w.U64(contentHash);
    w.U64(options.seed);
    w.U8(static_cast<std::uint8_t>(std::clamp(options.bots, 0, kMaxBots)));
    w.U8(options.hero ? static_cast<std::uint8_t>(*options.hero) : 0);
    w.F32(options.startPhase);
    w.F32(options.frameSeconds);
    w.F32(options.maxBattleSeconds);
    w.U8(options.pilot ? 1 : 0);
    const std::string who = account.substr(0, kMaxAccountLength);
    w.U8(static_cast<std::uint8_t>(who.size()));
    w.Bytes(who);
    w.U64(frames);
    w.U64(digest);
    if (mode == kRelay) {
        const NetworkTape empty;
        const NetworkTape& t = tape ? *tape : empty;
        w.F32(t.clockRate);
        w.Varint(static_cast<std::uint64_t>(t.createRoomAt + 1));
        w.Varint(t.entries.size());
        std::uint64_t at = 0;
        for (const NetworkTape::Entry& e : t.entries) {
            w.Varint(e.at - at);  // rounds since the previous entry
            at = e.at;
            w.U8(e.kind);
            w.Varint(e.bytes.size());
            w.Bytes(e.bytes);
        }
    }
    w.U64(Fnv(kFnvOffset, w.out().data(), w.out().size()));
    return std::move(w.out());
}

std::optional<BattleLog> BattleLog::Decode(const std::string& bytes, std::string& error) {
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
    if (version != kVersion) {
        error = "the log's format version " + std::to_string(version) + " is not " + std::to_string(kVersion);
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
    if (log.mode == kRelay) {
        auto tape = std::make_shared<NetworkTape>();
        std::uint64_t createRoom = 0, count = 0, at = 0;
        if (!r.F32(tape->clockRate) || !r.Varint(createRoom) || !r.Varint(count)) return cut();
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
    if (log.mode != kOffline && log.mode != kRelay)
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
    const auto size = static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg()));
    in.seekg(0);
    bytes.resize(std::min(size, kMaxRelayBytes) + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return Decode(bytes, error);
}

bool BattleLog::WriteFile(const std::filesystem::path& path, const std::string& bytes, std::string& error) {
    std::filesystem::path temporary = path;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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

std::uint64_t BattleLog::DocumentDigest(nlohmann::json document) {
    document.erase("wallSeconds");
    const std::string text = document.dump();
    return Fnv(kFnvOffset, text.data(), text.size());
}

std::uint64_t BattleLog::ContentHash(const std::filesystem::path& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::filesystem::path relative = std::filesystem::relative(it->path(), dir, ec);
        if (ec) break;
        if (it->is_directory() && relative == "server") {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) files.push_back(relative.generic_string());
    }
    std::sort(files.begin(), files.end());
    std::uint64_t h = kFnvOffset;
    std::vector<char> buffer(1 << 16);
    for (const std::string& name : files) {
        h = Fnv(h, name.data(), name.size() + 1);  // with its terminating zero
        std::ifstream in(dir / name, std::ios::binary);
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            h = Fnv(h, buffer.data(), static_cast<std::size_t>(in.gcount()));
        }
    }
    return h;
}

}  // namespace kestrel
