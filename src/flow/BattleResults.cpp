#include "flow/BattleResults.h"

#include "flow/FlowLinks.h"
#include "foundation/KestrelConfig.h"
#include "gameserver/GSPlayerMgrAPI.h"
#include "platform/base/Log.h"
#include "platform/base/SettingsStore.h"
#include "platform/core/World.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace kestrel {

BattleResults::BattleResults(World& world) : world_(world), rng_(FlowLinks::Of(world).seed, 0x656e64ull) {}

BattleResults& BattleResults::Of(World& world) {
    if (BattleResults* results = world.GetService<BattleResults>()) return *results;
    return world.AddService<BattleResults>(world);
}

std::string BattleResults::NewKey(const std::string& room) {
    // At most 64 bytes: the backend refuses longer keys.
    const std::string shortRoom = room.substr(0, 24);
    return fmt::format("endgame:{0}:{1:08x}{2:08x}", shortRoom, rng_.NextUInt32(), rng_.NextUInt32());
}

std::vector<BattleResults::Pending> BattleResults::pending() const {
    std::vector<Pending> out;
    const std::string text = world_.GetOrAddService<SettingsStore>().GetString(kPendingKey, "[]");
    nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) return out;
    for (const auto& entry : list) {
        if (!entry.is_object() || !entry.contains("rank") || !entry.contains("key")) continue;
        if (!entry["rank"].is_number_integer() || !entry["key"].is_string()) continue;
        out.push_back(Pending{entry["rank"].get<int>(), entry["key"].get<std::string>()});
    }
    return out;
}

void BattleResults::AddPending(int rank, const std::string& key) {
    std::vector<Pending> list = pending();
    for (const Pending& p : list)
        if (p.key == key) return;
    list.push_back(Pending{rank, key});
    nlohmann::json out = nlohmann::json::array();
    for (const Pending& p : list) out.push_back({{"rank", p.rank}, {"key", p.key}});
    SettingsStore& store = world_.GetOrAddService<SettingsStore>();
    store.SetString(kPendingKey, out.dump());
    store.Save();
}

void BattleResults::RemovePending(const std::string& key) {
    nlohmann::json out = nlohmann::json::array();
    for (const Pending& p : pending())
        if (p.key != key) out.push_back({{"rank", p.rank}, {"key", p.key}});
    SettingsStore& store = world_.GetOrAddService<SettingsStore>();
    store.SetString(kPendingKey, out.dump());
    store.Save();
}

std::shared_ptr<GSBattleEnd> BattleResults::Record(const std::string& key) const {
    auto it = answered_.find(key);
    return it == answered_.end() ? nullptr : it->second;
}

std::shared_ptr<GSBattleEnd> BattleResults::Store(const std::string& key,
                                                  const std::shared_ptr<GSBattleEnd>& record) {
    auto [it, added] = answered_.emplace(key, record);
    // Handed to the lobby once, whichever send was answered first.
    if (added)
        if (KestrelConfig* settings = KestrelConfig::Of(world_)) HandToLobby(settings->BATTLE_END_DATA, *record);
    return it->second;
}

void BattleResults::HandToLobby(std::shared_ptr<GSBattleEnd>& slot, const GSBattleEnd& record) {
    auto handed = std::make_shared<GSBattleEnd>(record);  // the lobby's own copy: it marks it applied
    if (slot && !slot->isEmpty) {
        // Battles played one after the other ("Battle again") before the lobby applied the
        // first: the figures add up, the tracks are the latest, the first box won stays.
        handed->coin += slot->coin;
        handed->trophies += slot->trophies;
        handed->star += slot->star;
        if (slot->boxDetail.boxId != 0) handed->boxDetail = slot->boxDetail;
    }
    slot = std::move(handed);
}

void BattleResults::Send(int rank, const std::string& key,
                         std::function<void(std::shared_ptr<GSBattleEnd>)> done,
                         std::function<void(const std::string&)> failed) {
    auto* api = static_cast<GSPlayerMgrAPI*>(world_.SingletonSlot(typeid(GSPlayerMgrAPI)).get());
    if (!api) {
        if (failed) failed("no request manager");
        return;
    }
    inFlight_.insert(key);
    World* w = &world_;
    api->EndGame(
        rank, key,
        [w, key, done](const GSBattleEnd& result) {
            BattleResults& self = BattleResults::Of(*w);
            self.inFlight_.erase(key);
            self.RemovePending(key);
            std::shared_ptr<GSBattleEnd> record = self.Store(key, std::make_shared<GSBattleEnd>(result));
            if (done) done(record);
        },
        [w, key, failed](const std::string& reason) {
            BattleResults::Of(*w).inFlight_.erase(key);
            Log::Error("ENDGAME failed: {0}", reason);
            if (failed) failed(reason);
        });
}

void BattleResults::SendPending() {
    for (const Pending& p : pending()) {
        if (inFlight_.count(p.key) || answered_.count(p.key)) continue;
        Log::Info("Sending the unanswered battle result {0} again", p.key);
        Send(p.rank, p.key, {}, {});
    }
}

}  // namespace kestrel
