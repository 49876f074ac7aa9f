/*
 * Holds the parts of the request helpers that need no reply type: finding the backend client,
 * turning an error reply into a Failure, and the send that only logs its answer.
 */
#include "gameserver/GSRequest.h"

namespace kestrel {

IBackendClient* GSRequest::Client(World& world) {
    IBackendClient* client = BackendSystem::Of(world);
    if (!client) Log::Error("No game-server backend in this world; the request is dropped");
    return client;
}

GSRequest::Failure GSRequest::Failure::Of(const BackendReply& reply) {
    Failure failure{reply.httpStatus, "ERROR", ""};
    if (reply.errors.is_object()) {
        // Gives null for a member that is missing or not a string, so a numeric "code" leaves the
        // default "ERROR" in place.
        auto text = [&](const char* member) -> const nlohmann::json* {
            auto it = reply.errors.find(member);
            return it != reply.errors.end() && it->is_string() ? &*it : nullptr;
        };
        if (const nlohmann::json* code = text("code")) failure.code = code->get<std::string>();
        if (const nlohmann::json* message = text("message")) failure.message = message->get<std::string>();
    }
    return failure;
}

nlohmann::json GSRequest::Failure::ToJson() const {
    // "error" always has something to show: with an empty message and code "TIMEOUT" it reads
    // "TIMEOUT".
    return nlohmann::json{
        {"error", message.empty() ? code : message}, {"code", code}, {"httpStatus", httpStatus}};
}

void GSRequest::SendLogOnly(World& world, const std::string& eventKey, nlohmann::json attributes) {
    IBackendClient* client = Client(world);
    if (!client) return;
    client->LogEvent(eventKey, attributes,
                     [](const BackendReply& reply) { Log::Info("{0}", reply.JSONString()); });
}

}  // namespace kestrel
