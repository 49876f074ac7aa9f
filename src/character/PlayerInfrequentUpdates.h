#pragma once
// Streams the owner's health. Receivers log it, and a copy that was told it may have missed
// its owner's health calls (PlayerManager::takeStreamedHealth, after a rejoin) takes it once.
#include "character/BasePlayerComponent.h"

#include <cstdint>

namespace kestrel {

class NetworkStream;

class PlayerInfrequentUpdates : public BasePlayerComponent {
public:
    std::int32_t lastReceived = 0;

    void OnSerializeWrite(NetworkStream& stream);
    void OnSerializeRead(NetworkStream& stream);
};

}  // namespace kestrel
