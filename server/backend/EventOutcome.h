#pragma once
#include "platform/base/Json.h"

namespace kestrel::backend {

// What one game event answers. A refusal is an ordinary reply whose "response" carries a
// statusCode other than 200; `error` is for requests that cannot be read or are not allowed.
struct EventOutcome {
    int httpStatus = 200;
    nlohmann::json error = nullptr;  // {"code", "message", ...} or null
    nlohmann::json scriptData = nlohmann::json::object();
    bool deleteAccount = false;

    static EventOutcome Error(int httpStatus, std::string code, std::string message) {
        EventOutcome o;
        o.httpStatus = httpStatus;
        o.error = {{"code", std::move(code)}, {"message", std::move(message)}};
        return o;
    }
    bool ok() const { return error.is_null(); }
};

}  // namespace kestrel::backend
