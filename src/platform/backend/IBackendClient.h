#pragma once
// The game's view of the game-server backend. Calls return at once; each callback runs
// later, on the thread that calls DeliverReplies (the main loop, see BackendSystem), in
// the order the replies arrived. A callback is never run from inside the call that made
// the request.
#include "platform/backend/BackendReply.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace kestrel {

class IBackendClient {
public:
    using Callback = std::function<void(const BackendReply&)>;

    virtual ~IBackendClient() = default;

    // The backend answered its last check or call.
    virtual bool available() const = 0;

    // Signs the device in; `displayName` is sent only when not empty. Later calls carry
    // the session this opens.
    virtual void AuthenticateDevice(const std::string& displayName, Callback callback) = 0;
    // A log event: `attributes` is an object of integer and text members.
    virtual void LogEvent(const std::string& eventKey, const nlohmann::json& attributes,
                          Callback callback) = 0;
    // The same with a key that makes a retried request count once: the backend answers a
    // request whose key it has seen with the reply it saved. A client that cannot carry the
    // key sends a plain log event.
    virtual void LogEventOnce(const std::string& eventKey, const nlohmann::json& attributes,
                              const std::string& idempotencyKey, Callback callback) {
        (void)idempotencyKey;
        LogEvent(eventKey, attributes, std::move(callback));
    }
    // A fresh join ticket for the signed-in account ("joinTicket", "expiresAt" in the answer).
    virtual void RenewJoinTicket(Callback callback) = 0;
    virtual void ReadLeaderboard(const std::string& shortCode, int entryCount, Callback callback) = 0;
    // Hands a store receipt to the backend, which credits what it proves was bought.
    virtual void VerifyPurchase(const std::string& signature, const std::string& signedData,
                                Callback callback) = 0;

    // Runs the callbacks of the replies that have arrived.
    virtual void DeliverReplies() = 0;
};

}  // namespace kestrel
