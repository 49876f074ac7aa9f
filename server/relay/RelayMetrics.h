#pragma once
// The relay's /metrics page (Prometheus text) on its own small HTTP server. The relay's loop is
// single-threaded, so it publishes a rendered page now and then and the HTTP workers only hand
// out the latest one; a scrape never touches the relay's state.
#include "server/http/Prometheus.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kestrel::http {
class HttpServer;
}

namespace kestrel::relay {

class EnetRelayServer;

// The page for the relay's current counters; `tickWork` holds the time each poll spent working.
std::string RenderRelayMetrics(const EnetRelayServer& server, const http::Histogram& tickWork);

class RelayMetricsServer {
public:
    RelayMetricsServer();
    ~RelayMetricsServer();
    RelayMetricsServer(const RelayMetricsServer&) = delete;
    RelayMetricsServer& operator=(const RelayMetricsServer&) = delete;

    // Binds host:port (0: a free port) and serves on a thread; returns the port. Throws
    // std::runtime_error when it cannot bind.
    int Start(const std::string& host, int port);
    void Publish(std::string page);
    void Stop();

private:
    std::mutex mutex_;
    std::string page_;
    std::unique_ptr<http::HttpServer> http_;
    std::thread thread_;
};

}  // namespace kestrel::relay
