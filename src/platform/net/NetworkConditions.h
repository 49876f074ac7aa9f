#pragma once
// What a simulated network does to messages on one way of a link.
#include <cstdint>

namespace kestrel {

struct NetworkConditions {
    int latencyMs = 0;            // one way
    int jitterMs = 0;             // each message's delay varies by up to this much either way
    double lossPercent = 0;       // unreliable: dropped; reliable: resent after a round trip
    double duplicatePercent = 0;  // unreliable only: delivered twice
    // Reliable messages keep their order and arrive once (as over a reliable channel); a lost
    // attempt is resent this long after the round trip of the link.
    int resendMs = 50;

    bool perfect() const {
        return latencyMs <= 0 && jitterMs <= 0 && lossPercent <= 0 && duplicatePercent <= 0;
    }
};

}  // namespace kestrel
