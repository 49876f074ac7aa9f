/*
 * Renders the relay's counters as a Prometheus text page and serves that page over HTTP from a
 * thread of its own. The two halves meet only in one stored string: a page given to Publish
 * replaces it under a mutex, and the request handler copies it out under the same mutex. A scrape
 * therefore never touches the relay, and shows the state as of the last published page. Start
 * binds and launches the serving thread; Stop ends and joins it, and the destructor calls Stop.
 */
#include "server/relay/RelayMetrics.h"

#include "server/http/HttpServer.h"
#include "server/http/HttpWire.h"
#include "server/relay/EnetRelayServer.h"

namespace kestrel::relay {

// Reads the live server without a lock, including the host list that Poll changes, so call it on
// the polling thread between polls. Sections for optional parts are left out entirely when the
// part is absent, rather than reported as zeros.
std::string RenderRelayMetrics(const EnetRelayServer& server, const http::Histogram& tickWork) {
    // stats() dereferences the core, which the server's Start creates; rendering before that would
    // follow a null pointer.
    const RelayStats& s = server.stats();
    std::string out;
    using http::AppendCounter;
    using http::AppendGauge;
    AppendGauge(out, "kestrel_relay_peers", "Connections open now.", static_cast<double>(s.peers));
    AppendGauge(out, "kestrel_relay_rooms", "Rooms open now.", static_cast<double>(s.rooms));
    AppendGauge(out, "kestrel_relay_members_away", "Members whose places are kept for a rejoin now.",
                static_cast<double>(s.away));
    AppendCounter(out, "kestrel_relay_frames_in_total", "Frames (datagram payloads) received.", s.framesIn);
    AppendCounter(out, "kestrel_relay_messages_in_total", "Messages received.", s.messagesIn);
    AppendCounter(out, "kestrel_relay_bytes_in_total", "Message bytes received.", s.bytesIn);
    AppendCounter(out, "kestrel_relay_messages_out_total", "Messages sent, counted per receiver.",
                  s.messagesOut);
    AppendCounter(out, "kestrel_relay_bytes_out_total", "Message bytes sent, counted per receiver.",
                  s.bytesOut);
    AppendCounter(out, "kestrel_relay_frames_out_total", "Frames (datagram payloads) sent.", s.framesOut);
    AppendCounter(out, "kestrel_relay_updates_replaced_total",
                  "Stream updates a newer one of the same view replaced before the room's tick.",
                  s.updatesReplaced);
    AppendCounter(out, "kestrel_relay_malformed_total", "Messages that could not be read.", s.malformed);
    AppendCounter(out, "kestrel_relay_oversized_total", "Messages above the size limit.", s.oversized);
    AppendCounter(out, "kestrel_relay_unknown_total", "Unknown or out-of-place operations.", s.unknown);
    // Overlaps the three counters above, so adding all four would count a dropped message twice.
    AppendCounter(out, "kestrel_relay_drops_total", "Messages dropped: malformed, oversized or unknown.",
                  s.drops());
    AppendCounter(out, "kestrel_relay_timeouts_total", "Connections that fell silent.", s.timeouts);
    AppendCounter(out, "kestrel_relay_errors_sent_total", "Error replies sent to clients.", s.errorsSent);
    AppendCounter(out, "kestrel_relay_rejoins_total", "Members that came back into their places.", s.rejoins);
    AppendCounter(out, "kestrel_relay_rejoins_refused_total", "Rejoins refused.", s.rejoinsRefused);
    // The gate's two refusal counts are added: 3 for too many peers and 5 for too fast give 8.
    // Connections turned away during shutdown are in neither.
    AppendCounter(out, "kestrel_relay_connections_refused_total",
                  "Connections turned away: too many from one address or too fast.",
                  server.refusedPeers() + server.refusedConnects());
    AppendCounter(
        out, "kestrel_relay_updates_late_total",
        "Stream updates that came after their room's tick and went with the next one of their view.",
        s.updatesLate);
    AppendCounter(out, "kestrel_relay_peers_moved_total",
                  "Connecting clients sent to another host of this relay with more room.", s.peersMoved);
    {
        // Both vectors walk the hosts in the same order, so index k means the same host in each.
        const auto loads = server.hostLoads();
        const auto ports = server.ports();
        // One header, then a labelled sample per host: ports 5055 and 5056 holding 12 and 9 peers
        // give two lines ending in 12 and 9. A client being moved has already left its old host's
        // number.
        out +=
            "# HELP kestrel_relay_host_peers Connections each ENet host (port) of this relay holds now.\n"
            "# TYPE kestrel_relay_host_peers gauge\n";
        for (std::size_t k = 0; k < loads.size(); ++k)
            out += "kestrel_relay_host_peers{port=\"" + std::to_string(ports[k]) + "\"} " +
                   std::to_string(loads[k]) + "\n";
    }
    if (const RoomDirectory* d = server.directory()) {
        AppendGauge(out, "kestrel_relay_directory_rooms_held",
                    "Room names the directory holds for this relay.", static_cast<double>(d->heldRooms()));
        AppendCounter(out, "kestrel_relay_directory_claims_total", "Room names claimed for this relay.",
                      d->claimsGranted());
        AppendCounter(out, "kestrel_relay_directory_claims_elsewhere_total",
                      "Room names refused because another relay holds them.", d->claimsElsewhere());
        AppendCounter(out, "kestrel_relay_directory_locates_total",
                      "Joins by name of rooms not here that asked the directory.", d->locates());
        // Counted by the core, unlike its neighbours, which come from the directory.
        AppendCounter(out, "kestrel_relay_directory_redirects_total",
                      "Joins sent to the relay serving the room.", s.redirects);
        AppendCounter(out, "kestrel_relay_directory_redis_errors_total",
                      "Directory requests and heartbeats that failed at Redis.", d->redisErrors());
        AppendCounter(out, "kestrel_relay_directory_heartbeats_total",
                      "Heartbeats that refreshed the claims.", d->heartbeats());
        // Dividing as a double keeps the fraction: 2500 ms is reported as 2.5.
        AppendGauge(out, "kestrel_relay_directory_heartbeat_age_seconds",
                    "Seconds since the last heartbeat that refreshed this relay's claims.",
                    static_cast<double>(d->heartbeatAgeMs()) / 1000.0);
    }
    if (const RelayTrust* trust = server.trust()) {
        const RelayTrust::Stats& t = trust->stats();
        AppendCounter(out, "kestrel_relay_tickets_accepted_total", "Join tickets accepted.",
                      t.ticketsAccepted);
        AppendCounter(out, "kestrel_relay_tickets_refused_total", "Join tickets refused.", t.ticketsRefused);
        AppendCounter(out, "kestrel_relay_battles_total", "Battles started.", t.battles);
        AppendCounter(out, "kestrel_relay_battles_finished_total", "Battles finished.", t.battlesFinished);
        AppendCounter(out, "kestrel_relay_records_signed_total", "Battle records signed.", t.recordsSigned);
        AppendCounter(out, "kestrel_relay_ranks_refused_total", "Announced ranks left out of the records.",
                      t.referee.refused());
    }
    // Supplied by the caller, because the server keeps only the duration of its last poll.
    tickWork.RenderWithHelp(out, "kestrel_relay_tick_seconds",
                            "Time each poll spent handling what arrived and sending the answers.");
    return out;
}

RelayMetricsServer::RelayMetricsServer() = default;

RelayMetricsServer::~RelayMetricsServer() {
    Stop();
}

// Returns what Bind returns, known before the serving thread begins. Stop must come before a
// second Start, since assigning to a thread that is still joinable terminates the process.
int RelayMetricsServer::Start(const std::string& host, int port) {
    http::HttpServerLimits limits;
    limits.workers = 1;
    limits.maxConnections = 64;
    http_ = std::make_unique<http::HttpServer>(limits, [this](const http::HttpRequest& req) {
        // The path is checked before the method: a POST to /other gets 404, a POST to /metrics
        // 405.
        if (req.path != "/metrics")
            return http::HttpReply{404, http::wire::ErrorBody("NOT_FOUND", "try /metrics")};
        if (req.method != "GET")
            return http::HttpReply{405, http::wire::ErrorBody("METHOD_NOT_ALLOWED", "use GET")};
        // Held until the reply has its own copy of the page, so Publish cannot replace the text
        // halfway through.
        std::lock_guard lock(mutex_);
        return http::HttpReply{200, page_, std::string(http::kPrometheusContentType)};
    });
    const int bound = http_->Bind(host, port);
    thread_ = std::thread([this] { http_->Run(); });
    return bound;
}

void RelayMetricsServer::Publish(std::string page) {
    std::lock_guard lock(mutex_);
    page_ = std::move(page);
}

// The order matters: the server is told to stop, the thread running it is joined, and only then is
// it destroyed, as Run still uses it until the join. A repeated call finds no server and returns.
void RelayMetricsServer::Stop() {
    if (!http_) return;
    http_->Stop();
    // Not joinable if Start was left before creating the thread, as when Bind throws.
    if (thread_.joinable()) thread_.join();
    http_.reset();
}

}  // namespace kestrel::relay
