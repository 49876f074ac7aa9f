/*
 * Keeps finished battles in the device settings until the backend answers, and passes rewards on
 * to the lobby. A result gets its key from NewKey, is written by AddPending together with the
 * battle's proof, and goes out through Send, which reads that entry back through Proof; sent
 * without its entry it would carry no proof. The settings list is the lasting state and is read
 * afresh for each change, while inFlight_ and answered_ last only as long as this service. A
 * success drops the entry and stores the record; a failure leaves the entry for SendPending unless
 * the refusal is final.
 */
#include "flow/BattleResults.h"

#include "flow/BattleRecordKeeper.h"
#include "flow/FlowLinks.h"
#include "flow/OfflineBattleTape.h"
#include "foundation/KestrelConfig.h"
#include "gameserver/GSPlayerMgrAPI.h"
#include "gameserver/GameServerMgr.h"
#include "platform/base/Log.h"
#include "platform/base/SettingsStore.h"
#include "platform/core/World.h"
#include "platform/realtime/RealtimeSystem.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <random>

namespace kestrel {

BattleResults::BattleResults(World& world) : world_(world) {}

// Adds the service on first use, so a reply callback that holds only the World can find it again.
BattleResults& BattleResults::Of(World& world) {
    if (BattleResults* results = world.GetService<BattleResults>()) return *results;
    return world.AddService<BattleResults>(world);
}

std::string BattleResults::NewKey(const std::string& room) {
    // The backend answers a key it has seen with its first reply, for good: a key drawn from the
    // flow's seed would come again in the next run with that seed (and a room named in the same
    // second), and be answered with another battle's reward.
    const FlowLinks& links = FlowLinks::Of(world_);
    std::uint64_t draw[2];
    for (std::uint64_t& d : draw) {
        if (links.entropy) {
            d = links.entropy();
        } else {
            // One call gives 32 bits, so two calls fill each 64-bit half of the random part.
            std::random_device device;
            d = (std::uint64_t{device()} << 32) ^ device();
        }
    }
    // At most 64 bytes: the backend refuses longer keys.
    const std::string shortRoom = room.substr(0, 23);
    // The parts add up to the limit exactly: 8 for "endgame:", up to 23 of the room, 1 for the
    // colon and twice 16 hex digits make 64. A longer prefix has to be paid for with a shorter
    // room.
    return fmt::format("endgame:{0}:{1:016x}{2:016x}", shortRoom, draw[0], draw[1]);
}

std::vector<BattleResults::Pending> BattleResults::pending() const {
    std::vector<Pending> out;
    const std::string text = world_.GetOrAddService<SettingsStore>().GetString(kPendingKey, "[]");
    // With exceptions off, damaged text parses to a discarded value, which is not an array and so
    // reads as an empty list.
    nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) return out;
    for (const auto& entry : list) {
        // Rank and key are required, since Send needs both; an entry without them is skipped and
        // drops out at the next save. The other fields may be absent: {"rank": 3, "key": "k"}
        // reads as an online result with no record.
        if (!entry.is_object() || !entry.contains("rank") || !entry.contains("key")) continue;
        if (!entry["rank"].is_number_integer() || !entry["key"].is_string()) continue;
        Pending p;
        p.rank = entry["rank"].get<int>();
        p.key = entry["key"].get<std::string>();
        p.record = entry.value("record", std::string());
        p.room = entry.value("room", std::string());
        p.offline = entry.value("offline", false);
        p.battleLog = entry.value("battleLog", std::string());
        out.push_back(std::move(p));
    }
    return out;
}

namespace {
// Makes the log's raw bytes fit for a JSON string, which must be valid UTF-8. The bytes are read
// as unsigned so that 0xA3 indexes digits 10 and 3 ("a3") and not a negative position.
std::string ToHex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

nlohmann::json PendingList(const std::vector<BattleResults::Pending>& list) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& p : list)
        out.push_back({{"rank", p.rank},
                       {"key", p.key},
                       {"record", p.record},
                       {"room", p.room},
                       {"offline", p.offline},
                       {"battleLog", p.battleLog}});
    return out;
}
}  // namespace

void BattleResults::AddPending(int rank, const std::string& key) {
    std::vector<Pending> list = pending();
    // The first entry for a key wins: adding it again changes neither its rank nor its proof.
    for (const Pending& p : list)
        if (p.key == key) return;
    Pending added;
    added.rank = rank;
    added.key = key;
    const RealtimeSystem* realtime = world_.GetSystem<RealtimeSystem>();
    added.offline = realtime && realtime->client().offlineMode();
    if (added.offline)
        if (OfflineBattleTape* tape = OfflineBattleTape::Of(world_)) {
            const auto* session =
                static_cast<GameServerMgr*>(world_.SingletonSlot(typeid(GameServerMgr)).get());
            // The log is taken for the signed-in user. When the tape gives none, battleLog stays
            // empty and Proof sends the offline mark alone.
            if (auto log = tape->TakeLog(session ? session->localUserId : std::string()))
                added.battleLog = ToHex(log->Encode());
        }
    if (realtime && !added.offline) {
        const BattleRecordKeeper& keeper = BattleRecordKeeper::Of(world_);
        added.record = keeper.record();
        added.room = keeper.room();
    }
    list.push_back(std::move(added));
    SettingsStore& store = world_.GetOrAddService<SettingsStore>();
    store.SetString(kPendingKey, PendingList(list).dump());
    store.Save();
}

void BattleResults::RemovePending(const std::string& key) {
    std::vector<Pending> list = pending();
    std::erase_if(list, [&](const Pending& p) { return p.key == key; });
    SettingsStore& store = world_.GetOrAddService<SettingsStore>();
    store.SetString(kPendingKey, PendingList(list).dump());
    store.Save();
}

std::shared_ptr<GSBattleEnd> BattleResults::Record(const std::string& key) const {
    auto it = answered_.find(key);
    return it == answered_.end() ? nullptr : it->second;
}

std::shared_ptr<GSBattleEnd> BattleResults::Store(const std::string& key,
                                                  const std::shared_ptr<GSBattleEnd>& record) {
    // emplace leaves an existing record in place, so a second answer for the key is dropped and
    // its caller gets the first one.
    auto [it, added] = answered_.emplace(key, record);
    // Handed to the lobby once, whichever send was answered first.
    if (added)
        if (KestrelConfig* settings = KestrelConfig::Of(world_))
            HandToLobby(settings->BATTLE_END_DATA, *record);
    return it->second;
}

void BattleResults::HandToLobby(std::shared_ptr<GSBattleEnd>& slot, const GSBattleEnd& record) {
    auto handed = std::make_shared<GSBattleEnd>(record);  // the lobby's own copy: it marks it applied
    // A waiting record of 20 coins and a new one of 30 leave 50 in the slot. Once the waiting one
    // is marked empty, the new record simply replaces it, so figures already applied are not added
    // again.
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
    // The result is not marked in flight here, so it stays pending and a later SendPending can
    // pick it up.
    if (!api) {
        if (failed) failed("no request manager");
        return;
    }
    // Marked before the request goes out, so that an answer arriving during the call still finds
    // the mark to erase.
    inFlight_.insert(key);
    World* w = &world_;
    api->EndGame(
        rank, key, Proof(key),
        [w, key, done](const GSBattleEnd& result) {
            // Looked up through the World, which must outlive the request. The record is stored
            // before `done` runs, so `done` already sees the key as answered.
            BattleResults& self = BattleResults::Of(*w);
            self.inFlight_.erase(key);
            self.RemovePending(key);
            std::shared_ptr<GSBattleEnd> record = self.Store(key, std::make_shared<GSBattleEnd>(result));
            if (done) done(record);
        },
        [w, key, failed](const std::string& reason) {
            BattleResults& self = BattleResults::Of(*w);
            self.inFlight_.erase(key);
            // The backend will never pay a battle it cannot verify: sending it again is no use.
            if (IsFinalRefusal(reason)) self.RemovePending(key);
            Log::Error("ENDGAME failed: {0}", reason);
            if (failed) failed(reason);
        });
}

// Searches for the code anywhere in the reason, so text around it does not matter. A reason that
// matches no code counts as temporary and keeps the result pending.
bool BattleResults::IsFinalRefusal(const std::string& reason) {
    // A busy or failed replay (BATTLE_LOG_BUSY, BATTLE_LOG_UNCHECKED) may pass later: not final.
    for (const char* refusal :
         {"RECORD_MISSING", "RECORD_INVALID", "RECORD_WRONG_ACCOUNT", "RECORD_UNRANKED", "OFFLINE_UNVERIFIED",
          "BATTLE_LOG_MISSING", "BATTLE_LOG_INVALID", "BATTLE_LOG_WRONG_ACCOUNT", "BATTLE_LOG_OTHER_CONTENT",
          "BATTLE_LOG_WRONG_HERO", "BATTLE_LOG_DIVERGED", "BATTLE_LOG_UNFINISHED"})
        if (reason.find(refusal) != std::string::npos) return true;
    return false;
}

nlohmann::json BattleResults::Proof(const std::string& key) {
    std::vector<Pending> list = pending();
    auto it = std::find_if(list.begin(), list.end(), [&](const Pending& p) { return p.key == key; });
    if (it == list.end()) return nlohmann::json::object();
    if (it->offline) {
        nlohmann::json proof = {{"offline", 1}};
        if (!it->battleLog.empty()) proof["battleLog"] = it->battleLog;
        return proof;
    }
    // A record that came after the result was added, while the client is still in that room.
    const BattleRecordKeeper& keeper = BattleRecordKeeper::Of(world_);
    // The keeper's record is used only while its room is still the result's room; otherwise
    // another battle's record would be sent for this one. The newer record is saved too, so a
    // resend after a restart carries it.
    if (!keeper.record().empty() && keeper.room() == it->room && keeper.record() != it->record) {
        it->record = keeper.record();
        SettingsStore& store = world_.GetOrAddService<SettingsStore>();
        store.SetString(kPendingKey, PendingList(list).dump());
        store.Save();
    }
    if (it->record.empty()) return nlohmann::json::object();
    return {{"record", it->record}};
}

void BattleResults::SendPending() {
    // pending() returns a copy, so an answer that removes its entry does not disturb this loop.
    for (const Pending& p : pending()) {
        // A key answered earlier in this run is skipped even if it was added again.
        if (inFlight_.count(p.key) || answered_.count(p.key)) continue;
        Log::Info("Sending the unanswered battle result {0} again", p.key);
        Send(p.rank, p.key, {}, {});
    }
}

}  // namespace kestrel
