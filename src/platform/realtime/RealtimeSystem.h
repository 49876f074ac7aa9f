#pragma once
// Ties one realtime client to one World: the client is serviced at the start of every
// frame, so every callback, event, remote call and stream update runs on the main loop.
#include "platform/core/IWorldSystem.h"
#include "platform/net/RealtimeClient.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace kestrel {

class World;

class RealtimeSystem : public IWorldSystem {
public:
    // Without a client, one with no transport is made (it can only play offline). A client
    // without an offline relay gets the in-process one.
    explicit RealtimeSystem(std::unique_ptr<RealtimeClient> client = nullptr);

    // The world's system, added (with an offline client) on first use.
    static RealtimeSystem& Of(World& world);

    RealtimeClient& client() { return *client_; }
    const RealtimeClient& client() const { return *client_; }

    // Milliseconds handed to the client. By default the world's unscaled time, so offline
    // runs stay deterministic; a program on a real network may pass a steady clock.
    void SetClock(std::function<std::int64_t()> nowMs) { clock_ = std::move(nowMs); }
    std::int64_t NowMs() const;
    // The relay's clock as this client estimates it.
    std::int64_t ServerTimestamp() const { return client_->ServerTimestamp(NowMs()); }

    void OnFrameStart(World& world) override;

private:
    std::unique_ptr<RealtimeClient> client_;
    std::function<std::int64_t()> clock_;
    World* world_ = nullptr;
};

}  // namespace kestrel
