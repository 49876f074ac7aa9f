#pragma once
// Plugs a backend client into a World: replies reach the game at the start of a frame,
// on the thread that steps the world.
#include "platform/backend/IBackendClient.h"
#include "platform/core/IWorldSystem.h"

#include <memory>

namespace kestrel {

class World;

class BackendSystem : public IWorldSystem {
public:
    explicit BackendSystem(std::shared_ptr<IBackendClient> client) : client_(std::move(client)) {}

    IBackendClient& client() { return *client_; }
    const std::shared_ptr<IBackendClient>& shared() const { return client_; }

    void OnFrameStart(World&) override { client_->DeliverReplies(); }

    // The backend client of `world`, or null when it has none.
    static IBackendClient* Of(World& world);

private:
    std::shared_ptr<IBackendClient> client_;
};

}  // namespace kestrel
