#include "flow/BattleRecordKeeper.h"

#include "platform/core/World.h"
#include "platform/net/RealtimeClient.h"
#include "platform/realtime/RealtimeSystem.h"

namespace kestrel {

BattleRecordKeeper& BattleRecordKeeper::Of(World& world) {
    if (BattleRecordKeeper* keeper = world.GetService<BattleRecordKeeper>()) return *keeper;
    return world.AddService<BattleRecordKeeper>(world);
}

BattleRecordKeeper::BattleRecordKeeper(World& world) : world_(world) {
    // The world's systems go before its services, so the client never outlives this listener.
    RealtimeSystem::Of(world_).client().AddListener(this);
}

void BattleRecordKeeper::OnJoinedRoom() {
    record_.clear();
    const Room* room = RealtimeSystem::Of(world_).client().currentRoom();
    room_ = room ? room->name : std::string();
}

void BattleRecordKeeper::OnEvent(const EventData& event) {
    // Only the relay itself sends as actor 0; a member's event always names its sender.
    if (event.code != kRecordEvent || event.sender != 0) return;
    if (const std::string* text = event.content.Get<std::string>()) record_ = *text;
}

}  // namespace kestrel
