#include "gameserver/GSRequest.h"

namespace kestrel {

IBackendClient* GSRequest::Client(World& world) {
    IBackendClient* client = BackendSystem::Of(world);
    if (!client) Log::Error("No game-server backend in this world; the request is dropped");
    return client;
}

void GSRequest::SendLogOnly(World& world, const std::string& eventKey, nlohmann::json attributes) {
    IBackendClient* client = Client(world);
    if (!client) return;
    client->LogEvent(eventKey, attributes, [](const BackendReply& reply) { Log::Info("{0}", reply.JSONString()); });
}

}  // namespace kestrel
