/*
 * Records an offline battle as a seed, a starting clock, the length of each frame and the local
 * hero's commands, and feeds such a tape back on a replay. Begin resets the counters and either
 * restores a loaded tape or draws a seed and starts a new one. While recording, the command sink
 * only queues; OnFrameStart notes the frame and then applies the queue, and OnEndOfFrame watches
 * for the end. Stop hands control straight back to the heroes, and TakeLog turns the tape into a
 * log. Play has to come before Begin, because Begin chooses its branch by playing_.
 */
#include "flow/OfflineBattleTape.h"

#include "battle/GameManager.h"
#include "character/CharacterLinks.h"
#include "character/PlayerManager.h"
#include "data/GSUserData.h"
#include "flow/FlowLinks.h"
#include "foundation/KestrelConfig.h"
#include "foundation/PlayerProp.h"
#include "foundation/Util.h"
#include "gameserver/GameServerMgr.h"
#include "platform/base/Log.h"
#include "platform/core/World.h"
#include "platform/realtime/RealtimeSystem.h"

#include <random>

namespace kestrel {

namespace {

// The fallback covers both an absent key and a value stored under another type, since Get yields
// null for the latter.
std::uint8_t ByteProperty(const Properties& properties, const char* key, std::uint8_t fallback) {
    auto it = properties.find(key);
    if (it == properties.end()) return fallback;
    const std::uint8_t* value = it->second.Get<std::uint8_t>();
    return value ? *value : fallback;
}

}  // namespace

OfflineBattleTape* OfflineBattleTape::Of(World& world) {
    return world.GetSystem<OfflineBattleTape>();
}

void OfflineBattleTape::Begin(World& world) {
    Watch(world);
    world_ = &world;
    began_ = true;
    frame_ = 0;
    nextCommand_ = 0;
    ended_ = wasPlaying_ = false;
    tail_ = kTailFrames;
    queued_.clear();
    // A replay stops here: the tape, seed and hero stay as Play left them, and no sink is
    // installed.
    if (playing_) {
        world.RestoreClock(tape_->clock);
        Util::SetSeed(world, seed_);
        return;
    }
    if (drawSeed) {
        seed_ = drawSeed();
    } else if (const FlowLinks& links = FlowLinks::Of(world); links.entropy) {
        seed_ = links.entropy();
    } else {
        std::random_device device;
        // Two draws are joined into 64 bits, the first shifted into the upper half.
        seed_ = (std::uint64_t{device()} << 32) ^ device();
    }
    Util::SetSeed(world, seed_);
    tape_ = std::make_shared<FlowTape>();
    // The clock is kept at the moment of seeding, so a replay restores both to the same point.
    tape_->clock = world.clockState();
    const Properties& own = RealtimeSystem::Of(world).client().localPlayerProperties();
    hero_ = static_cast<HeroType>(
        ByteProperty(own, PlayerProp::HeroType, static_cast<std::uint8_t>(HeroType::Tom)));
    tape_->heroLevel = ByteProperty(own, PlayerProp::HeroLevel, 1);
    if (const auto* session = static_cast<GameServerMgr*>(world.SingletonSlot(typeid(GameServerMgr)).get()))
        tape_->serverTables = session->appliedConfigVersion;
    if (const KestrelConfig* settings = KestrelConfig::Of(world)) {
        if (settings->userData) tape_->league = settings->userData->league;
        startPhase_ = settings->SECOND_TIME_START_PHASE;
    }
    overflowed_ = false;
    recording_ = true;
    // While recording_ is set a command waits for the next OnFrameStart; once it is cleared, the
    // sink applies commands at once.
    HeroCommands::SetSink(world, [this](PlayerManager& hero, const HeroCommand& command) {
        if (recording_) {
            queued_.push_back({Ref<PlayerManager>(&hero), command});
        } else {
            HeroCommands::Apply(hero, command);
        }
    });
}

void OfflineBattleTape::Watch(World& world) {
    if (watching_) return;
    // The flag keeps a second Begin from adding the listener again, which would handle each hero
    // twice.
    watching_ = true;
    // Every local hero of this world from now on: the commands go to it on a replay, and its
    // death ends the recording.
    CharacterLinks::Of(world).OnLocalHeroInitiate.Add([this](PlayerManager& hero) {
        localHero_ = Ref<PlayerManager>(&hero);
        hero.OnDeadEvent.Add([this] { ended_ = true; });
    });
}

void OfflineBattleTape::Play(const BattleLog& log) {
    playing_ = true;
    recording_ = false;
    tape_ = log.flow;
    seed_ = log.options.seed;
}

void OfflineBattleTape::OnFrameStart(World& world) {
    if (!began_) return;
    if (playing_) {
        ++frame_;
        if (!tape_) return;
        // Frames count from 1, as on the recording side. A command whose frame has already passed
        // is consumed without being applied, and so is one that comes due while there is no local
        // hero.
        while (nextCommand_ < tape_->commands.size() && tape_->commands[nextCommand_].frame <= frame_) {
            const FlowTape::Command& c = tape_->commands[nextCommand_++];
            if (c.frame == frame_)
                if (PlayerManager* hero = localHero_.get()) HeroCommands::Apply(*hero, c.command);
        }
        return;
    }
    if (!recording_) return;
    if (tape_->frames.size() >= FlowTape::kMaxFrames) {
        Log::Warning("the offline battle ran past {0} frames: it is no longer recorded",
                     FlowTape::kMaxFrames);
        overflowed_ = true;
        Stop(world);
        return;
    }
    ++frame_;
    tape_->frames.push_back(world.time().unscaledDeltaTime);
    std::vector<Queued> due;
    // The queue is emptied before anything is applied, so a command given by a handler during
    // Apply lands in queued_ for the next frame and does not disturb this loop.
    due.swap(queued_);
    for (const Queued& q : due) {
        PlayerManager* hero = q.hero.get();
        if (!hero) continue;
        if (tape_->commands.size() >= FlowTape::kMaxCommands) {
            // At the limit the recording ends, but this command and the rest of the batch still
            // reach their heroes, so play goes on.
            overflowed_ = true;
            Stop(world);
            HeroCommands::Apply(*hero, q.command);
            continue;
        }
        // Commands of other heroes are applied but not taped, since a replay sends what it reads
        // to the local hero.
        if (hero == localHero_.get()) tape_->commands.push_back({frame_, q.command});
        HeroCommands::Apply(*hero, q.command);
    }
}

void OfflineBattleTape::OnEndOfFrame(World& world) {
    if (!recording_) return;
    if (GameManager* battle = GameManager::Of(world)) {
        // The battle counts as over only after it was seen playing, so the time before its start
        // does not end the tape.
        if (battle->IsPlaying())
            wasPlaying_ = true;
        else if (wasPlaying_)
            ended_ = true;
    }
    // The countdown starts in the very call that sees the end: from 25, the 25th such call reaches
    // 0 and stops.
    if (ended_ && --tail_ <= 0) Stop(world);
}

void OfflineBattleTape::Stop(World& world) {
    // Cleared first, so a command raised while the queue is flushed is applied directly and not
    // queued again.
    recording_ = false;
    std::vector<Queued> due;
    due.swap(queued_);
    for (const Queued& q : due)
        if (PlayerManager* hero = q.hero.get()) HeroCommands::Apply(*hero, q.command);
    HeroCommands::SetSink(world, {});
}

std::optional<BattleLog> OfflineBattleTape::TakeLog(const std::string& account) {
    // An overflowed tape gives no log, because its frames or commands are cut short.
    if (!tape_ || playing_ || overflowed_ || !began_) return std::nullopt;
    if (recording_ && world_) Stop(*world_);
    BattleLog log;
    log.mode = BattleLog::kFlow;
    // The folder is hashed once and the result reused for later logs.
    if (!contentHash_) contentHash_ = BattleLog::ContentHash(contentDir);
    log.contentHash = *contentHash_;
    log.options.seed = seed_;
    log.options.hero = hero_;
    log.options.startPhase = startPhase_;
    log.options.pilot = pilot_;
    log.options.bots = 0;
    log.account = account;
    log.frames = tape_->frames.size();
    log.flow = tape_;
    // The log now holds the tape; with began_ cleared, a second call returns nothing until the
    // next Begin.
    tape_.reset();
    began_ = false;
    return log;
}

}  // namespace kestrel
