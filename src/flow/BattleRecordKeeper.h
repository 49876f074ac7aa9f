#pragma once
// The relay's signed record of the battle this client is in, per World: the relay hands it
// out (event 200 from the relay itself, sender 0) when this player's rank is fixed and again,
// complete, when the battle ends. "ENDGAME" carries it to the backend, which pays only by it.
// Forgotten when the client joins another room.
#include "platform/net/IRealtimeListener.h"

#include <string>

namespace kestrel {

class World;

class BattleRecordKeeper : public IRealtimeListener {
public:
    static constexpr std::uint8_t kRecordEvent = 200;

    // Made on first use; it listens on the world's realtime client from then on.
    static BattleRecordKeeper& Of(World& world);
    explicit BattleRecordKeeper(World& world);

    // The sealed record (empty: none yet) and the room it came in.
    const std::string& record() const { return record_; }
    const std::string& room() const { return room_; }

    void OnJoinedRoom() override;
    void OnEvent(const EventData& event) override;

private:
    World& world_;
    std::string record_;
    std::string room_;
};

}  // namespace kestrel
