#pragma once
#include "server/backend/BackendService.h"

#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace kestrel::backend {

// The HTTP front of BackendService: a worker pool of config.workers threads, TCP_NODELAY,
// the body limit, and a JSON body on every error reply.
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

private:
    BackendService& service_;
    std::unique_ptr<httplib::Server> http_;
    int port_ = 0;
};

}  // namespace kestrel::backend
