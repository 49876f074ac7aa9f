#pragma once
#include <chrono>
#include <cstddef>
#include <string>

namespace kestrel {

// Where the backend is and how long a call may take.
struct BackendSettings {
    std::string url;       // "http://127.0.0.1:8080"
    std::string deviceId;  // a credential: never logged
    std::chrono::milliseconds connectTimeout{3000};
    std::chrono::milliseconds readTimeout{10000};
    std::chrono::milliseconds writeTimeout{10000};
    // Time between health checks while the backend is unavailable.
    std::chrono::milliseconds probeInterval{1000};
    // Calls waiting to be sent; one more is refused with "QUEUE_FULL".
    std::size_t maxQueuedRequests = 256;
};

}  // namespace kestrel
