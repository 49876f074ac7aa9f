#pragma once
#include <string>

namespace kestrel::http {

// One request as the service sees it, independent of the HTTP library.
struct HttpRequest {
    std::string method;
    std::string path;
    std::string authorization;   // the Authorization header
    std::string idempotencyKey;  // the Idempotency-Key header
    std::string body;
    std::string remoteAddress;  // the peer's IP address as text
};

struct HttpReply {
    int status = 200;
    std::string body;  // JSON unless contentType says otherwise
    std::string contentType = "application/json";
};

}  // namespace kestrel::http
