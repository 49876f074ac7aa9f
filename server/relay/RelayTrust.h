#pragma once
// What the relay adds to its rooms so the backend can trust battle results:
//  - with the backend's public key(s), a create or join must carry a join ticket the backend
//    signed and that has not expired; the relay then knows each actor's account. Without a
//    key every join is let in as before (development) and accounts stay unknown.
//  - with its own signing key, the relay follows each room's battle (BattleReferee) and
//    hands out signed records: to a player when its rank is fixed, and the final one to every
//    member when the battle ends. A record is event 200 from sender 0 with the sealed text.
#include "platform/relaycore/RelayCore.h"
#include "server/relay/BattleReferee.h"
#include "server/trust/SigningKey.h"
#include "server/trust/TrustedKeys.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace kestrel::relay {

class RelayTrust : public RelayHooks {
public:
    static constexpr std::uint8_t kRecordEvent = 200;

    struct Options {
        trust::TrustedKeys ticketKeys;               // empty: joins need no ticket
        std::optional<trust::SigningKey> recordKey;  // none: no records
        std::function<std::int64_t()> wallClockMs;   // Unix milliseconds
    };
    struct Stats {
        std::uint64_t ticketsAccepted = 0;
        std::uint64_t ticketsRefused = 0;
        std::uint64_t battles = 0;        // rooms whose battle started
        std::uint64_t recordsSigned = 0;  // per record made, not per receiver
        std::uint64_t battlesFinished = 0;
        BattleReferee::Stats referee;
        std::string ToJson() const;
    };

    RelayTrust(Options options, RelayCore& core);

    const Stats& stats() const { return stats_; }
    bool checksTickets() const { return !options_.ticketKeys.empty(); }
    const BattleReferee* Referee(const Room& room) const;

    std::string AdmitToRoom(PeerId peer, const Message& request) override;
    void OnEntered(const Room& room, int actor, PeerId peer, const Properties& properties) override;
    void OnLeft(const Room& room, int actor) override;
    void OnRoomClosed(const Room& room) override;
    void OnRoomEvent(const Room& room, int sender, std::uint8_t code, const Value* data) override;
    void OnPeerGone(PeerId peer) override { accounts_.erase(peer); }
    // With tickets checked, a rejoin must show a valid ticket of the account the place was taken by.
    std::string AdmitRejoin(PeerId peer, const Room& room, int actor, const Message& request) override;

private:
    static std::string Key(const Room& room);
    void SendRecord(const Room& room, const BattleReferee& referee, std::span<const int> actors);
    std::string NewBattleId() const;

    Options options_;
    RelayCore& core_;
    Stats stats_;
    std::unordered_map<PeerId, std::string> accounts_;  // from each peer's last accepted ticket
    std::map<std::string, BattleReferee> referees_;     // by room
};

}  // namespace kestrel::relay
