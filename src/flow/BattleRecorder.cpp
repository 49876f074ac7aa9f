/*
 * Two inputs meet here in maps keyed by player id: Poll reads the live characters after a frame,
 * and room events bring the deaths and the winner. Poll also hooks each character's signals, so
 * shots and damage add up by callback between polls, while SampleTrace and CloseStill turn
 * positions into trace samples and stuck stretches. Once a winner is set, polling stops sampling
 * and only closes what is still open. A client that was away at the end takes ranks and winner
 * from the room's properties instead.
 */
#include "flow/BattleRecorder.h"

#include "battle/GameManager.h"
#include "battle/HeroesSpawner.h"
#include "battle/NetBattleEnd.h"
#include "battle/NetDeathNotice.h"
#include "battle/NetEventIDs.h"
#include "bots/PlayerBot.h"
#include "character/PlayerManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/net/RealtimeClient.h"
#include "platform/net/ValueConvert.h"
#include "platform/realtime/RealtimeSystem.h"

#include <glm/geometric.hpp>

namespace kestrel {

const char* BattleRecorder::SourceName(std::size_t index) {
    static const char* const kNames[] = {"skill", "bomb", "longGun", "shortgun"};
    // The order is that of BySource; an index of 4 or more gives an empty name instead of reading
    // past the table.
    return index < 4 ? kNames[index] : "";
}

void BattleRecorder::Poll() {
    GameManager* battle = GameManager::Of(world_);
    HeroesSpawner* spawner = battle ? battle->HeroSpawner() : nullptr;
    if (!spawner) return;
    // A known winner ends the sampling even while the game manager still reports play.
    const bool running = battle->IsPlaying() && !winner_;
    const float now = battle->TimePlay();
    for (IBattleCharacter* c : spawner->Players()) {
        const int id = c->BattlePlayerId();
        if (!characters_.count(id)) {
            Character& entry = characters_[id];
            entry.playerId = id;
            entry.hero = c->BattleHero();
            entry.level = c->BattleHeroLevel();
            entry.bot = spawner->IsBot(id);
            entry.name = c->BattleDisplayName();
        }
        Watch& watch = watches_[id];
        // Tried again on each poll until both hooks are in, because either component may appear
        // later than the character.
        if (!watch.brain || !watch.damage) Track(id, watch);
        if (running) SampleTrace(id, watch, now);
    }
    if (!running) {
        // Safe to repeat every poll: CloseStill does nothing for a watch with no open stretch.
        for (auto& [id, watch] : watches_) CloseStill(id, watch, now);
    }
}

void BattleRecorder::Track(int playerId, Watch& watch) {
    GameManager* battle = GameManager::Of(world_);
    auto* manager = battle ? dynamic_cast<PlayerManager*>(battle->GetPlayer(playerId)) : nullptr;
    if (!manager) return;
    // The flag is what keeps a repeated call from adding a second handler, which would count every
    // hit twice.
    if (!watch.damage) {
        watch.damage = true;
        // Raised where the victim's hits are applied (its owner): credited to the dealer.
        manager->OnDamageTaken.Add([this](DamageSource source, std::int16_t amount) {
            // Dealer 0 credits nobody. A dealer without an entry is skipped too, since a lookup
            // with [] would create a character with no hero or name.
            if (source.dealerId == 0) return;
            auto it = characters_.find(source.dealerId);
            if (it == characters_.end()) return;
            // A skill hit goes to the skill's slot whatever weapon it carries; the weapon is read
            // only for other causes.
            const CommonSkillType type =
                source.cause == DeathCause::skill ? CommonSkillType::default_skill : source.weapon;
            it->second.damage[SourceIndex(type)] += amount;
        });
    }
    auto* brain = manager->gameObject().GetComponent<PlayerBot>();
    if (!brain) return;  // a brain may come later (the pilot): try again next poll
    watch.brain = true;
    brain->OnFired.Add(
        [this, playerId](CommonSkillType type) { ++characters_[playerId].uses[SourceIndex(type)]; });
}

void BattleRecorder::SampleTrace(int playerId, Watch& watch, float now) {
    GameManager* battle = GameManager::Of(world_);
    auto* manager = battle ? dynamic_cast<PlayerManager*>(battle->GetPlayer(playerId)) : nullptr;
    Character& entry = characters_[playerId];
    // Only the characters this client moves: a copy stands where its streams left it.
    if (!manager || manager->IsDead || entry.rank != 0 || !manager->IsMine) {
        CloseStill(playerId, watch, now);
        return;
    }
    const glm::vec2 at = manager->GetPosition2D();
    const bool hidden = manager->IsInvisible() || manager->IsMischief();
    // Only the trace is thinned: a sample at 12.34 sets the next for 13.34 or the first poll after
    // it. Stillness below is checked on every poll.
    if (now >= watch.nextSample) {
        entry.trace.push_back({now, at.x, at.y, hidden});
        watch.nextSample = now + kTraceSeconds;
    }
    // Distance is taken from where the stretch began, not from the last poll, so slow drift adds
    // up: three steps of 0.2 one way make 0.6, over the 0.5 radius. The block below then opens a
    // new stretch at the present spot in the same poll.
    if (hidden || (watch.still && glm::length(at - glm::vec2(watch.x, watch.z)) > kStillRadius)) {
        CloseStill(playerId, watch, now);
    }
    if (!hidden && !watch.still) {
        watch.still = true;
        watch.stillSince = now;
        watch.x = at.x;
        watch.z = at.y;
    }
}

void BattleRecorder::CloseStill(int playerId, Watch& watch, float now) {
    if (!watch.still) return;
    watch.still = false;
    const float seconds = now - watch.stillSince;
    // Still since 42 and closed at 51 is 9 seconds and is dropped; closed at 53 it is 11 and is
    // kept.
    if (seconds > kStuckSeconds)
        characters_[playerId].stuck.push_back({watch.stillSince, seconds, watch.x, watch.z});
}

void BattleRecorder::OnEvent(const EventData& event) {
    RealtimeClient& client = RealtimeSystem::Of(world_).client();
    const Room* room = client.currentRoom();
    if (event.code == NetEventIDs::GM_HAS_PLAYER_DEAD) {
        if (!room || event.sender != room->masterClientId) return;
        NetDeathNotice notice;
        if (!NetDeathNotice::Decode(event.content, notice)) return;
        Character& entry = characters_[notice.dierId];
        entry.playerId = notice.dierId;
        if (entry.rank != 0) return;  // numbered twice across a master switch
        entry.rank = notice.rank;
        entry.killerId = notice.killerId;
        entry.cause = notice.cause;
        entry.weapon = notice.cause == DeathCause::weapon ? notice.weapon : CommonSkillType::default_skill;
        if (notice.killerId != 0) {
            // Reached once per death, because a dier that already has a rank returned above; a
            // repeated notice cannot add a second kill.
            if (auto it = characters_.find(notice.killerId); it != characters_.end()) ++it->second.kills;
        }
        if (GameManager* battle = GameManager::Of(world_)) {
            if (auto it = watches_.find(notice.dierId); it != watches_.end())
                CloseStill(notice.dierId, it->second, battle->TimePlay());
        }
        return;
    }
    if (event.code == NetEventIDs::GM_END_GAME) {
        std::int16_t id = 0;
        // The first announcement counts; a repeated one (several clients detect the end) is ignored.
        if (winner_ || !FromValue(event.content, id)) return;
        SetWinner(id);
    }
}

void BattleRecorder::OnRejoinedRoom() {
    RealtimeClient& client = RealtimeSystem::Of(world_).client();
    const Room* room = client.currentRoom();
    NetBattleEnd result;
    if (!room || !NetBattleEnd::Find(room->customProperties, result)) return;
    for (const DeathLedger::Death& d : result.deaths) {
        Character& entry = characters_[d.dierId];
        entry.playerId = d.dierId;
        // Deaths already heard as events keep their cause and weapon, and their killers are not
        // credited again.
        if (entry.rank != 0) continue;
        entry.rank = d.rank;
        entry.killerId = d.killerId;
        // The result kept in the room names killers, not causes: with no killer, the zone (its
        // owner is still here) or a leaver; a killer's weapon or skill is not known.
        if (d.killerId == 0)
            entry.cause = room->GetPlayer(client.OwnerOfView(d.dierId)) ? Cause::zone : Cause::leaver;
        else
            entry.cause = Cause::none;
        if (auto it = characters_.find(d.killerId); d.killerId != 0 && it != characters_.end())
            ++it->second.kills;
    }
    if (!winner_) SetWinner(result.winnerId);
}

void BattleRecorder::SetWinner(int playerId) {
    // Set first, since both Poll and OnEvent take a set winner as the end of the battle.
    winner_ = playerId;
    if (GameManager* battle = GameManager::Of(world_)) {
        endTime_ = battle->TimePlay();
        for (auto& [id, watch] : watches_) CloseStill(id, watch, endTime_);
    }
    Character& entry = characters_[playerId];
    entry.playerId = playerId;
    // The winner gets its rank here, not from a death notice; a nonzero rank also makes later
    // death notices for it be ignored.
    entry.rank = 1;
    entry.cause = Cause::none;
    entry.weapon = CommonSkillType::default_skill;
}

}  // namespace kestrel
