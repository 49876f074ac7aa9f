#pragma once
// Records the game's offline battle so another process can play it again, and plays such a
// record back. The battle begins when the offline room is joined (NetworkMgr calls Begin):
// the world's random generator is seeded afresh for it and the clock of that frame is kept;
// from then on every frame's length and every command of the player's controls is noted.
// The controls' commands are applied at the start of the frame after they were given (the
// same point on the recording and the playing world). Recording stops a few frames after
// the local hero's death or the battle's end, or when the record is taken for the backend.
//
// Playing: Play(log) before the battle is searched for; Begin then puts the recorded clock and
// seed in place, and each frame gets the recorded commands; the caller steps the recorded
// frame lengths (frames()).
#include "flow/BattleLog.h"
#include "platform/core/IWorldSystem.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrel {

class PlayerManager;

class OfflineBattleTape : public IWorldSystem {
public:
    static constexpr int kTailFrames = 25;  // frames kept after the hero's death or the battle's end

    explicit OfflineBattleTape(bool pilot) : pilot_(pilot) {}
    // Null when the world has none (GameFlow::Install adds it).
    static OfflineBattleTape* Of(World& world);

    // The content folder the battle runs on (its hash goes into the log).
    std::filesystem::path contentDir;
    // Where a battle's seed comes from (default: the flow's entropy, else the device's).
    std::function<std::uint64_t()> drawSeed;

    void Begin(World& world);
    bool began() const { return began_; }
    bool recording() const { return recording_; }
    // The latest battle's log (stops its recording); empty when no battle was recorded or it
    // ran past the bounds of a log.
    std::optional<BattleLog> TakeLog(const std::string& account);

    void Play(const BattleLog& log);
    // Frames played since Begin.
    std::uint32_t frame() const { return frame_; }

    void OnFrameStart(World& world) override;
    void OnEndOfFrame(World& world) override;

private:
    void Stop(World& world);
    void Watch(World& world);
    World* world_ = nullptr;
    std::optional<std::uint64_t> contentHash_;
    bool pilot_;
    bool began_ = false;
    bool recording_ = false;
    bool playing_ = false;
    bool overflowed_ = false;
    bool ended_ = false;
    bool wasPlaying_ = false;
    bool watching_ = false;
    int tail_ = kTailFrames;
    std::uint32_t frame_ = 0;
    std::size_t nextCommand_ = 0;
    std::uint64_t seed_ = 0;
    HeroType hero_ = HeroType::Tom;
    float startPhase_ = 0;
    std::shared_ptr<FlowTape> tape_;
    Ref<PlayerManager> localHero_;
    struct Queued {
        Ref<PlayerManager> hero;
        HeroCommand command;
    };
    std::vector<Queued> queued_;
};

}  // namespace kestrel
