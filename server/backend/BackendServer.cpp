#include "server/backend/BackendServer.h"

#include "platform/base/Log.h"

#include <httplib.h>

#include <stdexcept>

namespace kestrel::backend {

namespace {
HttpRequest ToRequest(const httplib::Request& req) {
    HttpRequest r;
    r.method = req.method;
    r.path = req.path;
    r.authorization = req.get_header_value("Authorization");
    r.idempotencyKey = req.get_header_value("Idempotency-Key");
    r.body = req.body;
    return r;
}

void Send(httplib::Response& res, const HttpReply& reply) {
    res.status = reply.status;
    res.set_content(reply.body, "application/json");
}
}  // namespace

BackendServer::BackendServer(BackendService& service) : service_(service), http_(std::make_unique<httplib::Server>()) {
    const BackendConfig& config = service_.config();
    int workers = std::max(1, config.workers);
    http_->new_task_queue = [workers] { return new httplib::ThreadPool(static_cast<std::size_t>(workers)); };
    http_->set_tcp_nodelay(true);
    http_->set_payload_max_length(config.maxBodyBytes);
    http_->set_read_timeout(10, 0);
    http_->set_write_timeout(10, 0);
    http_->set_keep_alive_max_count(1000);

    auto handler = [this](const httplib::Request& req, httplib::Response& res) { Send(res, service_.Handle(ToRequest(req))); };
    http_->Get("/healthz", handler);
    http_->Post("/healthz", handler);
    http_->Post(R"(/v1/.*)", handler);
    http_->Get(R"(/v1/.*)", handler);
    // Anything the routes above do not answer (unknown paths, oversized bodies) still gets a JSON error.
    http_->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        std::string code = res.status == 413 ? "BODY_TOO_LARGE" : res.status == 404 ? "NOT_FOUND" : "HTTP_ERROR";
        std::string message = res.status == 413 ? "the request body is too large" : res.status == 404 ? "no such endpoint" : "the request could not be served";
        res.set_content(nlohmann::json{{"error", {{"code", code}, {"message", message}}}}.dump(), "application/json");
        return httplib::Server::HandlerResponse::Handled;
    }));
    http_->set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            Log::Error("unhandled error on {0}: {1}", req.path, e.what());
        }
        res.status = 500;
        res.set_content(R"({"error":{"code":"INTERNAL","message":"internal error"}})", "application/json");
    });
}

BackendServer::~BackendServer() { Stop(); }

int BackendServer::Bind() {
    const BackendConfig& config = service_.config();
    if (config.port == 0) {
        port_ = http_->bind_to_any_port(config.host);
    } else {
        port_ = http_->bind_to_port(config.host, config.port) ? config.port : -1;
    }
    if (port_ <= 0) throw std::runtime_error("cannot listen on " + config.host + ":" + std::to_string(config.port));
    return port_;
}

void BackendServer::Run() { http_->listen_after_bind(); }

void BackendServer::Stop() {
    if (http_) http_->stop();
}

bool BackendServer::IsRunning() const { return http_ && http_->is_running(); }

std::string BackendServer::Url() const { return "http://" + service_.config().host + ":" + std::to_string(port_); }

}  // namespace kestrel::backend
