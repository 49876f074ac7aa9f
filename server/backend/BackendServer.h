#pragma once
#include "server/backend/BackendService.h"

#include <memory>
#include <string>

namespace kestrel::http {
class HttpServer;
struct HttpServerStats;
}  // namespace kestrel::http

namespace kestrel::backend {

class RequestMetrics;

// The HTTP front of BackendService: the event-driven HTTP server with config.workers worker
// threads, the body limit and deadlines of the config, and a JSON body on every error reply.
class BackendServer {
public:
    explicit BackendServer(BackendService& service);
    ~BackendServer();
    BackendServer(const BackendServer&) = delete;
    BackendServer& operator=(const BackendServer&) = delete;

    // Binds host:port (0 = a free port) and returns the port; throws std::runtime_error on failure.
    int Bind();
    // Serves until Stop(); call after Bind().
    void Run();
    void Stop();
    // True once Run() is accepting connections.
    bool IsRunning() const;
    int port() const { return port_; }
    std::string Url() const;
    const http::HttpServerStats& stats() const;

private:
    // The /metrics page: connections, requests by path and status, latencies, the writer's commits.
    http::HttpReply Metrics(const http::HttpRequest& req) const;

    BackendService& service_;
    std::shared_ptr<RequestMetrics> requests_;  // shared with answers still to come
    std::unique_ptr<http::HttpServer> http_;
    int port_ = 0;
};

}  // namespace kestrel::backend
