#pragma once
// Battle results on their way to the backend, per World. A result is written to the device's
// settings before its "ENDGAME" goes out and removed when the backend has answered, so neither
// a lost reply nor quitting loses it: the next sign-in sends what is still pending. Every send
// of one result carries the same idempotency key, so the backend counts it once.
#include "data/GSBattleEnd.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace kestrel {

class World;

class BattleResults {
public:
    static constexpr const char* kPendingKey = "PENDING_ENDGAME";
    struct Pending {
        int rank = 0;
        std::string key;
        // The battle's proof for the backend: the relay's sealed record of an online battle
        // (taken when the result is added, or at a send while still in its room), or offline.
        std::string record;
        std::string room;
        bool offline = false;
        std::string battleLog;  // an offline battle's log (hex), taken when the result is added
    };

    explicit BattleResults(World& world);
    static BattleResults& Of(World& world);

    // A fresh key for the result of a battle in `room`, unlike any of an earlier run.
    std::string NewKey(const std::string& room);
    void AddPending(int rank, const std::string& key);
    std::vector<Pending> pending() const;
    // Sends "ENDGAME" for this result; `done` gets the record (isEmpty false) or, on a failed or
    // empty answer, nothing and the reason. The record is also stored for the lobby (once per key).
    void Send(int rank, const std::string& key, std::function<void(std::shared_ptr<GSBattleEnd>)> done,
              std::function<void(const std::string&)> failed);
    // The failure `reason` is the backend's refusal of the battle's proof (a record or battle log
    // forged, missing, another account's, unranked, altered; an offline result it does not pay):
    // no send of this result can ever be paid.
    static bool IsFinalRefusal(const std::string& reason);
    // Sends every pending result that is not already on its way.
    void SendPending();
    bool Answered(const std::string& key) const { return answered_.count(key) != 0; }
    // The record answered for `key` (the first answer), or null.
    std::shared_ptr<GSBattleEnd> Record(const std::string& key) const;

    // Puts `record` into the lobby's slot; a record there the lobby has not applied yet is
    // added to, not replaced.
    static void HandToLobby(std::shared_ptr<GSBattleEnd>& slot, const GSBattleEnd& record);

private:
    void RemovePending(const std::string& key);
    // The attributes that prove the battle of the pending result `key`.
    nlohmann::json Proof(const std::string& key);
    std::shared_ptr<GSBattleEnd> Store(const std::string& key, const std::shared_ptr<GSBattleEnd>& record);
    World& world_;
    std::map<std::string, std::shared_ptr<GSBattleEnd>> answered_;
    std::set<std::string> inFlight_;
};

}  // namespace kestrel
