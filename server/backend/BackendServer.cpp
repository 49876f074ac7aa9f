#include "server/backend/BackendServer.h"

#include "server/backend/HttpServer.h"

#include <algorithm>
#include <chrono>

namespace kestrel::backend {

namespace {
HttpServerLimits LimitsOf(const BackendConfig& config) {
    HttpServerLimits limits;
    limits.workers = std::max(1, config.workers);
    limits.maxBodyBytes = config.maxBodyBytes;
    limits.requestDeadline = std::chrono::seconds(std::max(1, config.requestDeadlineSeconds));
    limits.idleTimeout = std::chrono::seconds(std::max(1, config.idleSeconds));
    limits.maxConnections = std::max<std::size_t>(1, config.maxConnections);
    return limits;
}
}  // namespace

BackendServer::BackendServer(BackendService& service)
    : service_(service),
      http_(std::make_unique<HttpServer>(LimitsOf(service.config()),
                                         [this](const HttpRequest& req) { return service_.Handle(req); })) {}

BackendServer::~BackendServer() {
    Stop();
}

int BackendServer::Bind() {
    const BackendConfig& config = service_.config();
    port_ = http_->Bind(config.host, config.port);
    return port_;
}

void BackendServer::Run() {
    http_->Run();
}

void BackendServer::Stop() {
    if (http_) http_->Stop();
}

bool BackendServer::IsRunning() const {
    return http_ && http_->IsRunning();
}

const HttpServerStats& BackendServer::stats() const {
    return http_->stats();
}

std::string BackendServer::Url() const {
    return "http://" + service_.config().host + ":" + std::to_string(port_);
}

}  // namespace kestrel::backend
