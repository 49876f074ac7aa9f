/*
 * Sends the owner's health as a single integer and reads it back on the copies, where one armed
 * read may replace a copy's own value.
 */
#include "character/PlayerInfrequentUpdates.h"

#include "character/PlayerManager.h"
#include "platform/base/Log.h"
#include "platform/net/NetworkStream.h"

namespace kestrel {

void PlayerInfrequentUpdates::OnSerializeWrite(NetworkStream& stream) {
    PlayerManager* manager = PlayerMgr();
    std::int32_t health = manager ? manager->health : 0;
    stream.SendNext(health);
    Log::Debug("<color=blue>send:{0}</color>", health);
}

void PlayerInfrequentUpdates::OnSerializeRead(NetworkStream& stream) {
    std::int32_t health = 0;
    if (!stream.ReceiveNext(health)) return;
    lastReceived = health;
    PlayerManager* manager = PlayerMgr();
    if (manager && manager->takeStreamedHealth && !manager->IsMine) {
        // The first value to arrive spends the flag, even one refused below, so later stream
        // values can't overwrite health that damage calls have changed since.
        manager->takeStreamedHealth = false;
        if (health > 0 && !manager->IsDead && health != manager->health) {
            manager->health = health;
            manager->OnUpdateHealthUI.Invoke(health);
        }
    }
    Log::Debug("<color=blue>receive:{0}</color>", health);
}

}  // namespace kestrel
