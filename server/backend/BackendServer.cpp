/*
 * Puts BackendService behind the HTTP server and answers /metrics itself. Each request gets a
 * start time and a wrapped respond callback, so its status and duration are recorded when the
 * answer goes out, whichever thread gives it. Bind comes before Run and fills in the port, so Url
 * is meaningful only after Bind. The destructor stops the server.
 */
#include "server/backend/BackendServer.h"

#include "server/backend/Metrics.h"
#include "server/http/HttpServer.h"
#include "server/http/HttpWire.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

namespace kestrel::backend {

namespace {
// Settings of zero or less are raised to 1 for workers, deadlines and connections, so that a bad
// value cannot leave the server without a worker or with requests that time out at once:
// idleSeconds 0 becomes one second. The body limit is passed on unchanged.
http::HttpServerLimits LimitsOf(const BackendConfig& config) {
    http::HttpServerLimits limits;
    limits.workers = std::max(1, config.workers);
    limits.maxBodyBytes = config.maxBodyBytes;
    limits.requestDeadline = std::chrono::seconds(std::max(1, config.requestDeadlineSeconds));
    limits.idleTimeout = std::chrono::seconds(std::max(1, config.idleSeconds));
    limits.maxConnections = std::max<std::size_t>(1, config.maxConnections);
    limits.reusePort = config.reusePort;
    return limits;
}
}  // namespace

BackendServer::BackendServer(BackendService& service)
    : service_(service), requests_(std::make_shared<RequestMetrics>()) {
    // Created in the body, after service_ and requests_ are set, because the handler uses both.
    http_ = std::make_unique<http::HttpServer>(
        LimitsOf(service.config()),
        http::HttpServer::AsyncHandler([this](http::HttpRequest&& req, http::HttpServer::Respond respond) {
            // Taken before routing and on the monotonic clock, so a write's duration includes its
            // wait for the writer and a change of the system time does not distort it.
            const auto start = std::chrono::steady_clock::now();
            // Recorded when the answer goes out, which for a write is on the writer's thread.
            auto answer = [metrics = requests_, path = req.path, start,
                           respond = std::move(respond)](http::HttpReply reply) {
                // Has to come before respond, which moves the reply away together with its status.
                metrics->Record(
                    path, reply.status,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                respond(std::move(reply));
            };
            // With metrics switched off the path goes to the service, whose routing answers it
            // with 404 like another unknown path.
            if (req.path == "/metrics" && service_.config().metrics)
                answer(Metrics(req));
            else
                service_.Handle(req, std::move(answer));
        }));
}

// The figures are read one after another while the server works, so they are not a snapshot of one
// instant. This request is recorded only after the page is built and first shows up in the next
// one.
http::HttpReply BackendServer::Metrics(const http::HttpRequest& req) const {
    if (req.method != "GET") return {405, http::wire::ErrorBody("METHOD_NOT_ALLOWED", "use GET")};
    const http::HttpServerStats& s = http_->stats();
    std::string out;
    http::AppendGauge(out, "kestrel_http_connections_open", "Connections open now.", s.open.load());
    http::AppendCounter(out, "kestrel_http_connections_accepted_total", "Connections accepted.",
                        s.accepted.load());
    http::AppendCounter(out, "kestrel_http_connections_timed_out_total",
                        "Connections closed at a request, idle or write deadline.", s.timedOut.load());
    http::AppendCounter(out, "kestrel_http_connections_evicted_total",
                        "Idle connections closed to make room at the cap.", s.evicted.load());
    http::AppendCounter(out, "kestrel_http_connections_refused_total",
                        "Connections closed at the cap with nothing to evict.", s.refused.load());
    http::AppendCounter(out, "kestrel_http_bad_requests_total",
                        "Malformed, too large or unsupported requests.", s.badRequests.load());
    requests_->Render(out);
    const GroupCommitter& writer = service_.writer();
    http::AppendCounter(out, "kestrel_db_commits_total", "Transactions committed by the writer.",
                        writer.commits());
    http::AppendCounter(out, "kestrel_db_writes_total", "Requests applied by the writer.", writer.applied());
    http::AppendCounter(
        out, "kestrel_db_batch_retries_total",
        "Batches run again after the database aborted them against another process's transaction.",
        writer.retries());
    http::AppendGauge(out, "kestrel_db_writes_waiting", "Requests waiting for the writer.", writer.waiting());
    writer.commitTimes().RenderWithHelp(out, "kestrel_db_commit_duration_seconds",
                                        "Time of each commit, with its fsync.");
    return {200, std::move(out), std::string(http::kPrometheusContentType)};
}

BackendServer::~BackendServer() {
    Stop();
}

// The port is kept because with a configured port of 0 the real one is known only now.
int BackendServer::Bind() {
    const BackendConfig& config = service_.config();
    port_ = http_->Bind(config.host, config.port);
    return port_;
}

void BackendServer::Run() {
    http_->Run();
}

// The destructor calls this again after an owner's own Stop, so stopping twice has to be harmless.
void BackendServer::Stop() {
    if (http_) http_->Stop();
}

bool BackendServer::IsRunning() const {
    return http_ && http_->IsRunning();
}

const http::HttpServerStats& BackendServer::stats() const {
    return http_->stats();
}

std::string BackendServer::Url() const {
    return "http://" + service_.config().host + ":" + std::to_string(port_);
}

}  // namespace kestrel::backend
