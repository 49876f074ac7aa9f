#include "gameserver/GSRequest.h"

namespace kestrel {

IBackendClient* GSRequest::Client() {
    World* world = World::Current();
    return world ? Client(*world) : Client(nullptr);
}

IBackendClient* GSRequest::Client(World& world) {
    return Client(&world);
}

IBackendClient* GSRequest::Client(World* world) {
    IBackendClient* client = world ? BackendSystem::Of(*world) : nullptr;
    if (!client) Log::Error("No game-server backend in this world; the request is dropped");
    return client;
}

void GSRequest::SendLogOnly(const std::string& eventKey, nlohmann::json attributes) {
    IBackendClient* client = Client();
    if (!client) return;
    client->LogEvent(eventKey, attributes,
                     [](const BackendReply& reply) { Log::Info("{0}", reply.JSONString()); });
}

}  // namespace kestrel
