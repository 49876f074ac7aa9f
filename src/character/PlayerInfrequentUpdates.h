#pragma once
// Streams the owner's health for diagnostics; receivers only log it.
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
