#pragma once
// One answer of the game-server backend, as handed to the game on the main thread.
//
// `errors` is null when the call succeeded; otherwise an object with at least "code" and
// "message" (the server's error object, or one made here for a call that never got a
// readable answer: "UNREACHABLE", "TIMEOUT", "BAD_REPLY", "NOT_SIGNED_IN", ...).
// `body` is the reply object with the session token removed, so logging it leaks nothing.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

struct BackendReply {
    int httpStatus = 0;  // 0 when no HTTP answer arrived
    nlohmann::json errors;
    nlohmann::json body = nlohmann::json::object();

    bool HasErrors() const { return !errors.is_null(); }
    // The whole reply as JSON text.
    std::string JSONString() const { return body.dump(); }
    // The error object as JSON text ("null" without errors).
    std::string ErrorsJSONString() const { return errors.dump(); }

    // The "scriptData" object, or null.
    const nlohmann::json& ScriptData() const;
    // JSON text of a script-data member; empty when the member is absent or null.
    std::string GetScriptDataJSON(std::string_view member) const;
    // An integer script-data member; nothing when absent or not an integer.
    std::optional<std::int64_t> GetScriptDataInt(std::string_view member) const;
    // A top-level text member (e.g. "userId"); nothing when absent or not a text.
    std::optional<std::string> GetString(std::string_view member) const;
    std::optional<bool> GetBool(std::string_view member) const;
    // An integer member of the error object; nothing when absent.
    std::optional<std::int64_t> GetErrorInt(std::string_view member) const;

    // A reply for a call that failed before the server could answer.
    static BackendReply Failure(std::string code, std::string message, int httpStatus = 0);
};

}  // namespace kestrel
