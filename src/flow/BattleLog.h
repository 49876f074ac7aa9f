#pragma once
// The compact log of one battle: what it takes to play the battle again and get the same
// document. An offline battle is determined by its options (seed, bots, hero, phases, frame)
// and the content it ran on, so that is what the log holds, with the account that played it,
// the length it ran and a digest of its document, then a checksum of everything before. A
// relay battle's log adds what its first client received from the network, in order. A log
// of the game's own offline battle (played in the game's world, by a person or the pilot)
// holds the battle's seed, the clock it began on, every frame's length and the player's
// commands, changes only.
// Reading is bounded: a log over its size, cut short, with an unknown version or kind, an
// out-of-range value or a wrong checksum is refused with a reason, never half-read.
#include "character/HeroCommands.h"
#include "flow/BattleOptions.h"
#include "flow/NetworkTape.h"
#include "platform/core/World.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kestrel {

// The game flow's offline battle from the frame its room was joined: that frame's clock,
// the local player's hero level and league, each later frame's length, and the commands the
// player's controls gave, by frame (1 is the frame after the join).
struct FlowTape {
    static constexpr std::size_t kMaxFrames = 400000;  // over an hour at 100 frames a second
    static constexpr std::size_t kMaxCommands = 200000;
    static constexpr float kMaxFrameSeconds = 0.25f;

    World::ClockState clock;
    std::uint8_t heroLevel = 1;
    std::int32_t league = 0;
    // The version of the server's battle tables (statconfig) the game had applied; 0: none.
    std::int32_t serverTables = 0;
    std::vector<float> frames;
    struct Command {
        std::uint32_t frame = 0;
        HeroCommand command;
        bool operator==(const Command&) const = default;
    };
    std::vector<Command> commands;
};

struct BattleLog {
    static constexpr std::size_t kMaxBytes = 4096;             // an offline battle's log
    static constexpr std::size_t kMaxFlowBytes = 4u << 20;     // the game's offline battle's log
    static constexpr std::size_t kMaxRelayBytes = 16u << 20;   // a relay battle's log
    static constexpr std::size_t kMaxEntries = 1u << 21;       // messages in a relay battle's log
    static constexpr std::size_t kMaxMessageBytes = 1u << 20;  // one recorded message
    static constexpr std::size_t kMaxAccountLength = 64;
    static constexpr std::uint8_t kVersion = 2;  // 1 is read too (it had no kFlow)
    static constexpr std::uint8_t kOffline = 0;
    static constexpr std::uint8_t kRelay = 1;  // client 1 of a relay battle, with its network
    static constexpr std::uint8_t kFlow = 2;   // the game's offline battle, with its frames and commands

    std::uint8_t mode = kOffline;
    std::uint64_t contentHash = 0;
    BattleOptions options;
    std::string account;  // who played it; empty for a battle no account played
    // What the recorded run gave: its frames and the digest of its document without the
    // wall-clock field (DocumentDigest), so a replay can tell it went the same way.
    std::uint64_t frames = 0;
    std::uint64_t digest = 0;
    std::shared_ptr<NetworkTape> tape;  // with kRelay
    std::shared_ptr<FlowTape> flow;     // with kFlow

    std::string Encode() const;
    // Empty on failure, with `error` saying why.
    static std::optional<BattleLog> Decode(const std::string& bytes, std::string& error);

    // Reads at most kMaxRelayBytes + 1 bytes of the file; empty with `error` when unreadable or invalid.
    static std::optional<BattleLog> ReadFile(const std::filesystem::path& path, std::string& error);
    // Written whole to a temporary file and renamed, so a reader never sees half a log.
    static bool WriteFile(const std::filesystem::path& path, const std::string& bytes, std::string& error);

    // 64-bit FNV-1a of a battle document without "wallSeconds", as its compact dump.
    static std::uint64_t DocumentDigest(nlohmann::json document);
    // 64-bit FNV-1a over every file the battle reads under `dir` (all but server/), by
    // relative path and contents, in path order: two folders with the same hash play the same.
    static std::uint64_t ContentHash(const std::filesystem::path& dir);
};

}  // namespace kestrel
