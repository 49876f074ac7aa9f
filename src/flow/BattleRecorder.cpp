#include "flow/BattleRecorder.h"

#include "battle/GameManager.h"
#include "battle/HeroesSpawner.h"
#include "battle/NetEventIDs.h"
#include "bots/PlayerBot.h"
#include "character/PlayerManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/net/RealtimeClient.h"
#include "platform/net/ValueConvert.h"
#include "platform/realtime/RealtimeSystem.h"

namespace kestrel {

const char* BattleRecorder::CauseName(Cause cause) {
    switch (cause) {
        case Cause::Weapon:
            return "weapon";
        case Cause::Skill:
            return "skill";
        case Cause::Zone:
            return "zone";
        case Cause::Leaver:
            return "leaver";
        case Cause::None:
            break;
    }
    return nullptr;
}

void BattleRecorder::Poll() {
    GameManager* battle = GameManager::Of(world_);
    HeroesSpawner* spawner = battle ? battle->HeroSpawner() : nullptr;
    if (!spawner) return;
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
        if (!tracked_.count(id)) Track(id);
    }
}

void BattleRecorder::Track(int playerId) {
    GameManager* battle = GameManager::Of(world_);
    auto* manager = battle ? dynamic_cast<PlayerManager*>(battle->GetPlayer(playerId)) : nullptr;
    if (!manager) return;
    auto* brain = manager->gameObject().GetComponent<PlayerBot>();
    if (!brain) return;  // a brain may come later (the pilot): try again next poll
    tracked_.insert(playerId);
    World* w = &world_;
    brain->OnFired.Add([this, w, playerId](CommonSkillType type) {
        shots_[playerId].push_back({w->time().time, type == CommonSkillType::default_skill});
    });
}

std::optional<BattleRecorder::Shot> BattleRecorder::LastShot(int playerId, float time) const {
    auto it = shots_.find(playerId);
    if (it == shots_.end()) return std::nullopt;
    for (auto s = it->second.rbegin(); s != it->second.rend(); ++s) {
        if (s->time <= time) return *s;
    }
    return std::nullopt;
}

void BattleRecorder::OnEvent(const EventData& event) {
    RealtimeClient& client = RealtimeSystem::Of(world_).client();
    const Room* room = client.currentRoom();
    if (event.code == NetEventIDs::GM_HAS_PLAYER_DEAD) {
        if (!room || event.sender != room->masterClientId) return;
        const auto* items = event.content.Get<Value::Array>();
        std::int16_t killer = 0, dier = 0;
        std::uint8_t rank = 0;
        if (!items || items->size() != 3 || !FromValue((*items)[0], killer) ||
            !FromValue((*items)[1], dier) || !FromValue((*items)[2], rank))
            return;
        Character& entry = characters_[dier];
        entry.playerId = dier;
        if (entry.rank != 0) return;  // numbered twice across a master switch
        entry.rank = rank;
        entry.killerId = killer;
        if (killer == 0) {
            const bool ownerGone = !room->GetPlayer(client.OwnerOfView(dier));
            entry.cause = ownerGone ? Cause::Leaver : Cause::Zone;
        } else {
            const float now = world_.time().time;
            std::optional<Shot> shot = LastShot(killer, now);
            if (!shot && shotElsewhere) shot = shotElsewhere(killer, now);
            entry.cause = shot && shot->skill ? Cause::Skill : Cause::Weapon;
            if (auto it = characters_.find(killer); it != characters_.end()) ++it->second.kills;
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

void BattleRecorder::SetWinner(int playerId) {
    winner_ = playerId;
    if (GameManager* battle = GameManager::Of(world_)) endTime_ = battle->TimePlay();
    Character& entry = characters_[playerId];
    entry.playerId = playerId;
    entry.rank = 1;
    entry.cause = Cause::None;
}

}  // namespace kestrel
