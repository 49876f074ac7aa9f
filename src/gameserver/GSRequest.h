#pragma once
// How the request managers send log events and read their replies. Every send goes to the
// backend client of the world it is given (BackendSystem); without one it is logged and
// dropped, as an unanswered request. Replies arrive on the main thread at the start of a frame.
//
// Reply shapes:
//   Typed:  the script-data "response" is logged, parsed into T and passed to `callback`. A
//           request that got no usable answer (no backend, no answer, an error reply, a
//           "response" that does not parse) is logged (errors with `errorPrefix`) and reported
//           to `failed` instead, so a screen waiting on it can give up; without a backend
//           `failed` runs at once, inside the call.
//   Box:    the reply is logged; "response" is parsed and passed on whatever the error flag
//           (no "response" gives T's defaults, statusCode 0).
//   LogOnly: the reply is logged.
//   Ack:    the reply is logged; without errors the callback gets an empty T.
// A "response" that cannot be parsed into T is logged as "[ex] ..." and nothing is passed on.
#include "foundation/Util.h"
#include "platform/backend/BackendSystem.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/core/World.h"

#include <functional>
#include <optional>
#include <string>

namespace kestrel {

class GSRequest {
public:
    template <class T>
    using Callback = std::function<void(const T&)>;

    // Why a request got no usable answer: the HTTP status (0 without an answer), the error
    // code ("NO_BACKEND", "BAD_RESPONSE", or the backend's: "UNREACHABLE", "TIMEOUT", ...)
    // and its message.
    struct Failure {
        int httpStatus = 0;
        std::string code;
        std::string message;

        static Failure Of(const BackendReply& reply);
        nlohmann::json ToJson() const;
    };
    using Failed = std::function<void(const Failure&)>;

    // The world's backend client; null (with an error in the log) when there is none.
    static IBackendClient* Client(World& world);

    // "response" of a reply parsed into T: T's defaults when absent, nothing (logged) when malformed.
    template <class T>
    static std::optional<T> ParseResponse(const BackendReply& reply, const char* member = "response") {
        const std::string text = reply.GetScriptDataJSON(member);
        if (text.empty()) return T{};
        try {
            return json::FromJsonText<T>(text);
        } catch (const std::exception& e) {
            Util::Loged(e);
            return std::nullopt;
        }
    }

    template <class T>
    static void SendTyped(World& world, const std::string& eventKey, nlohmann::json attributes,
                          Callback<T> callback, Failed failed = {}, std::string errorPrefix = "") {
        IBackendClient* client = Client(world);
        if (!client) {
            if (failed) failed(Failure{0, "NO_BACKEND", "no game-server backend in this world"});
            return;
        }
        client->LogEvent(eventKey, attributes,
                         [callback = std::move(callback), failed = std::move(failed),
                          errorPrefix = std::move(errorPrefix)](const BackendReply& reply) {
                             if (reply.HasErrors()) {
                                 Log::Error("{0}{1}", errorPrefix, reply.JSONString());
                                 if (failed) failed(Failure::Of(reply));
                                 return;
                             }
                             Log::Info("{0}", reply.GetScriptDataJSON("response"));
                             std::optional<T> record = ParseResponse<T>(reply);
                             if (!record) {
                                 if (failed)
                                     failed(Failure{reply.httpStatus, "BAD_RESPONSE",
                                                    "the answer does not read as expected"});
                                 return;
                             }
                             if (callback) callback(*record);
                         });
    }

    template <class T>
    static void SendBox(World& world, const std::string& eventKey, nlohmann::json attributes,
                        Callback<T> callback) {
        IBackendClient* client = Client(world);
        if (!client) return;
        client->LogEvent(eventKey, attributes, [callback = std::move(callback)](const BackendReply& reply) {
            Log::Info("{0}", reply.JSONString());
            std::optional<T> record = ParseResponse<T>(reply);
            if (record && callback) callback(*record);
        });
    }

    static void SendLogOnly(World& world, const std::string& eventKey, nlohmann::json attributes);

    template <class T>
    static void SendAck(World& world, const std::string& eventKey, nlohmann::json attributes,
                        Callback<T> callback) {
        IBackendClient* client = Client(world);
        if (!client) return;
        client->LogEvent(eventKey, attributes, [callback = std::move(callback)](const BackendReply& reply) {
            Log::Info("{0}", reply.JSONString());
            if (!reply.HasErrors() && callback) callback(T{});
        });
    }
};

}  // namespace kestrel
