// kestrel-relay: the realtime room service on UDP.
#include "platform/base/Log.h"
#include "server/http/HttpServer.h"
#include "server/relay/EnetRelayServer.h"
#include "server/relay/RelayMetrics.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {
// The handler does nothing but set this flag, as very little is allowed in signal context; the
// main loop reads it after each poll and the whole shutdown then runs on the main thread.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}
}  // namespace

// Parses and checks the options, loads keys, starts the server and then the optional metrics page,
// and polls until a signal. Exit code 2 means options that do not fit together or cannot be read
// as an address; 1 means that keys, the server or the metrics page failed to load or start.
int main(int argc, char** argv) {
    using namespace kestrel;
    relay::EnetRelayServer::Options options;
    double statsInterval = 10;
    // These two limits are parsed into locals that begin with the config's defaults, and reach the
    // config only when copied back after parsing.
    int maxActors = options.config.maxActorsPerRoom;
    std::size_t maxRooms = options.config.maxRooms;
    CLI::App app{"kestrel-relay: rooms, lobbies, events, remote calls and streams over UDP"};
    app.add_option("--host", options.host, "address to listen on")->capture_default_str();
    app.add_option("--port", options.port, "UDP port (0: any free port)")->capture_default_str();
    // The upper bound is 16 hosts of 4095 peers each, 16 * 4095 = 65520. As an example, 10000
    // connections at 4095 a host need at least three ports, since two hold only 8190.
    app.add_option("--max-peers", options.maxPeers,
                   "connections at once; past --host-peers the relay listens on several ports from --port "
                   "up, one ENet host each, and sends connecting clients to the least loaded one")
        ->capture_default_str()
        ->check(CLI::Range(1, 65520));
    app.add_option("--host-peers", options.hostPeers, "connections one ENet host (one port) holds at most")
        ->capture_default_str()
        ->check(CLI::Range(1, 4095));
    app.add_option("--balance-slack", options.balanceSlack,
                   "with several hosts: a connecting client stays on the first host unless it holds more "
                   "than this many peers above the least loaded one")
        ->capture_default_str()
        ->check(CLI::Range(0, 4095));
    app.add_option("--max-rooms", maxRooms, "rooms at once")->capture_default_str();
    app.add_option("--max-actors", maxActors, "members per room")
        ->capture_default_str()
        ->check(CLI::Range(1, 255));
    app.add_option("--max-message-bytes", options.config.maxMessageBytes, "largest message accepted")
        ->capture_default_str()
        ->check(CLI::Range(64, 1 << 20));
    app.add_option("--max-property-bytes", options.config.maxPropertyBytes,
                   "largest encoded player or room properties")
        ->capture_default_str();
    app.add_option("--send-rate", options.config.sendRate, "stream updates per second told to clients")
        ->capture_default_str()
        ->check(CLI::Range(1, 100));
    app.add_option("--event-wait-ms", options.eventWaitMs,
                   "how long a reliable event may wait for its receivers' send tick, to go in the same "
                   "datagram (0: at once)")
        ->capture_default_str()
        ->check(CLI::Range(0, 1000));
    app.add_option("--peer-timeout-ms", options.config.peerTimeoutMs, "silence after which a peer has left")
        ->capture_default_str()
        ->check(CLI::Range(1000, 600000));
    app.add_option("--rejoin-window-ms", options.config.rejoinWindowMs,
                   "how long a member whose connection went keeps its place to rejoin (0: it leaves at once)")
        ->capture_default_str()
        ->check(CLI::Range(0, 600000));
    app.add_option("--max-peers-per-address", options.perAddress.maxPeers,
                   "connections at once from one IP address (0: no cap)")
        ->capture_default_str()
        ->check(CLI::Range(0, 4095));
    // The bounds are doubles so that fractions are accepted: 0.5 allows one new connection every
    // two seconds.
    app.add_option("--connects-per-second", options.perAddress.perSecond,
                   "new connections per second one IP address may make, steadily (0: no limit)")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 100000.0));
    app.add_option("--connect-burst", options.perAddress.burst,
                   "new connections one IP address may make at once before the rate applies")
        ->capture_default_str()
        ->check(CLI::Range(1.0, 100000.0));
    // Both bounds are cast because CLI::Range takes two values of one type; the upper one is 64
    // MiB.
    app.add_option("--max-waiting-bytes", options.maxWaitingBytes,
                   "data one connection may have waiting for delivery (0: 16 of the largest messages)")
        ->capture_default_str()
        ->check(CLI::Range(std::size_t(0), std::size_t(64) << 20));
    app.add_option("--app-version", options.config.requiredAppVersion,
                   "refuse clients of any other application version (default: any, kept apart)");
    std::vector<std::string> ticketKeys;
    std::string ticketKeyFile, recordKeyFile;
    app.add_option(
        "--ticket-public-key", ticketKeys,
        "the backend's join-ticket public key (base64; repeat or separate by commas for several); "
        "with one, every create or join must carry a valid ticket (default: none, joins as before)");
    app.add_option("--ticket-public-key-file", ticketKeyFile,
                   "a file of join-ticket public keys, one per line");
    app.add_option("--record-key-file", recordKeyFile,
                   "the relay's own Ed25519 key for signing battle records (a base64 seed; made, mode 0600, "
                   "when the file does not exist); its public key is printed at start for the backend's "
                   "--trusted-relay-key (default: no records)");
    app.add_option("--stats-interval", statsInterval, "seconds between stats lines (0: only at shutdown)")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 86400.0));
    bool printRecordKey = false;
    app.add_flag("--print-record-public-key", printRecordKey,
                 "print the public key of --record-key-file (making the key if the file does not exist) for "
                 "the backend's --trusted-relay-key, and exit");
    std::string metricsAddress;
    app.add_option("--metrics", metricsAddress,
                   "serve GET /metrics (Prometheus text) on this HOST:PORT over HTTP (default: off)");
    int stopGraceMs = 2000;
    app.add_option("--stop-grace-ms", stopGraceMs,
                   "on SIGTERM or SIGINT, how long to wait for every client to acknowledge being sent away")
        ->capture_default_str()
        ->check(CLI::Range(0, 60000));
    std::string directoryUrl;
    // Filled by the options below whether or not a directory is wanted; it is copied into the
    // server's options only when --directory is given.
    relay::RoomDirectory::Options directory;
    app.add_option("--directory", directoryUrl,
                   "share one room directory with other relays in Redis at redis://HOST:PORT: rooms are "
                   "named across all of them, and a join by name is sent to the relay holding the room "
                   "(default: none, this relay's rooms are its own)");
    app.add_option("--advertise", options.advertise,
                   "the HOST:PORT clients reach this relay at (its other hosts at the ports after it), for "
                   "the directory and for sending clients between hosts (default: --host:--port)");
    app.add_option("--node-id", directory.node,
                   "with --directory: this relay's unique name in the directory (default: made up)");
    app.add_option("--directory-ttl-ms", directory.ttlMs,
                   "with --directory: a relay that stops (or dies) has its rooms leave the directory "
                   "after this long")
        ->capture_default_str()
        ->check(CLI::Range(300, 600000));
    // An unknown name in the config file stops the start, so a misspelt option cannot pass
    // unnoticed and leave its default in force.
    app.allow_config_extras(CLI::config_extras_mode::error);
    app.set_config("--config", "",
                   "read options from this file (one `name = value` a line, names as the long options "
                   "without dashes; the command line wins)");
    // The macro returns from main on --help or a bad value, so the code below can count on the
    // ranges checked above.
    CLI11_PARSE(app, argc, argv);
    std::string metricsHost;
    int metricsPort = 0;
    // Checked before any key file is made or port opened, so a mistyped address ends the program
    // with nothing to undo.
    if (!metricsAddress.empty() && !http::SplitHostPort(metricsAddress, metricsHost, metricsPort)) {
        std::cerr << "kestrel-relay: --metrics must be HOST:PORT, got \"" << metricsAddress << "\"\n";
        return 2;
    }
    if (!directoryUrl.empty()) {
        std::string why;
        if (!relay::RoomDirectory::ParseAddress(directoryUrl, directory.host, directory.port, why)) {
            std::cerr << "kestrel-relay: --directory: " << why << "\n";
            return 2;
        }
        // --advertise is parsed into the server's options, so the directory's copy has to be
        // filled in here, before the whole struct is copied on the next line.
        directory.advertise = options.advertise;
        options.directory = directory;
    } else if (!directory.node.empty()) {
        // Without a directory the name would have no effect, so it is refused rather than ignored.
        std::cerr << "kestrel-relay: --node-id needs --directory\n";
        return 2;
    }
    options.config.maxActorsPerRoom = maxActors;
    options.config.maxRooms = maxRooms;
    // Any one of the three key options turns trust on. With only a record key the list of ticket
    // keys stays empty, which is reported further down as tickets not checked.
    if (!ticketKeys.empty() || !ticketKeyFile.empty() || !recordKeyFile.empty()) {
        relay::RelayTrust::Options trust;
        // Failures in reading or making keys arrive as exceptions; they end the program here,
        // before the server listens.
        try {
            for (const auto& k : ticketKeys) trust.ticketKeys.AddList(k);
            if (!ticketKeyFile.empty()) trust.ticketKeys.AddFile(ticketKeyFile);
            if (!recordKeyFile.empty())
                trust.recordKey = kestrel::trust::SigningKey::LoadOrCreate(recordKeyFile);
        } catch (const std::exception& e) {
            std::cerr << "kestrel-relay: " << e.what() << "\n";
            return 1;
        }
        options.trust = std::move(trust);
    }
    // Comes after the key is loaded or made and before the server starts, so the key can be
    // printed while another relay holds the port. Standard output then carries the key alone.
    if (printRecordKey) {
        // Two cases are caught: no key option at all leaves trust unset, and ticket keys alone
        // leave trust set but without a record key.
        if (!options.trust || !options.trust->recordKey) {
            std::cerr << "kestrel-relay: --print-record-public-key needs --record-key-file\n";
            return 2;
        }
        std::printf("%s\n", options.trust->recordKey->PublicKeyBase64().c_str());
        return 0;
    }

    relay::EnetRelayServer server;
    std::string error;
    if (!server.Start(options, error)) {
        std::cerr << "kestrel-relay: " << error << "\n";
        return 1;
    }
    // The host and port are asked of the server, not taken from the options: with --port 0 the
    // real port is known only after Start.
    std::printf("kestrel-relay: listening on udp://%s:%u\n", server.host().c_str(),
                static_cast<unsigned>(server.port()));
    if (server.ports().size() > 1) {
        std::printf("kestrel-relay: %zu ENet hosts on ports", server.ports().size());
        for (auto p : server.ports()) std::printf(" %u", static_cast<unsigned>(p));
        std::printf("\n");
    }
    // Output to a pipe or file is buffered in blocks, so without the flush a script waiting for
    // the address might not see it for a long time.
    std::fflush(stdout);
    Log::Info("kestrel-relay listening on udp://{0}:{1}", server.host(), server.port());
    // Null when no directory is in use. The node name is read back from it because one is made up
    // when --node-id is not given.
    if (auto* d = server.directory()) {
        std::printf("kestrel-relay: room directory at redis://%s:%u as node %s, clients sent to %s\n",
                    directory.host.c_str(), static_cast<unsigned>(directory.port), d->node().c_str(),
                    d->advertise().c_str());
        std::fflush(stdout);
    }
    if (options.trust) {
        if (options.trust->recordKey)
            std::printf("kestrel-relay: battle records signed with key %s\n",
                        options.trust->recordKey->PublicKeyBase64().c_str());
        std::printf("kestrel-relay: join tickets %s\n",
                    options.trust->ticketKeys.empty() ? "not checked" : "checked");
        std::fflush(stdout);
    }

    relay::RelayMetricsServer metrics;
    http::Histogram tickWork;
    if (!metricsAddress.empty()) {
        try {
            // A first page is published before the port opens, so that a scrape arriving before
            // the loop's first rendering has something to fetch.
            metrics.Publish(relay::RenderRelayMetrics(server, tickWork));
            // The port printed is the one Start returns, which need not be the one asked for.
            const int port = metrics.Start(metricsHost, metricsPort);
            std::printf("kestrel-relay: metrics on http://%s:%d/metrics\n", metricsHost.c_str(), port);
            std::fflush(stdout);
        } catch (const std::exception& e) {
            std::cerr << "kestrel-relay: metrics: " << e.what() << "\n";
            return 1;
        }
    }

    // Until this point a signal ends the process at once by its default action; from here on it
    // leads to the orderly shutdown after the loop.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // The metrics page is rendered on this thread, at most this often.
    constexpr auto kMetricsEvery = std::chrono::milliseconds(500);
    auto nextMetrics = std::chrono::steady_clock::now() + kMetricsEvery;
    auto nextStats = std::chrono::steady_clock::now() + std::chrono::duration<double>(statsInterval);
    while (!g_stop) {
        server.Poll(5);
        if (!metricsAddress.empty()) {
            // Each poll adds one sample, so the histogram covers all polls even though the page is
            // rendered far less often.
            tickWork.Observe(server.lastPollWorkSeconds());
            if (std::chrono::steady_clock::now() >= nextMetrics) {
                // Counted from now rather than from the last due time, so a long poll delays the
                // next page but does not cause several renderings in a row.
                nextMetrics = std::chrono::steady_clock::now() + kMetricsEvery;
                metrics.Publish(relay::RenderRelayMetrics(server, tickWork));
            }
        }
        // An interval of 0 has to be ruled out first, as nextStats would then be due on every
        // pass.
        if (statsInterval > 0 && std::chrono::steady_clock::now() >= nextStats) {
            // Moves on from the due time, not from now, so the schedule does not drift: with 10
            // seconds, a line printed at 20.004 is still followed by one due at 30. After a stall
            // to 35, with 10, 20 and 30 due, the three lines come on successive passes.
            nextStats += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(statsInterval));
            // The strings made by ToJson are temporaries that live until the end of this whole
            // statement, so their c_str() pointers may be used here but not kept for later.
            std::printf(
                "kestrel-relay: stats %s refused %llu too many, %llu too fast%s%s\n",
                server.stats().ToJson().c_str(), static_cast<unsigned long long>(server.refusedPeers()),
                static_cast<unsigned long long>(server.refusedConnects()), server.trust() ? " trust " : "",
                server.trust() ? server.trust()->stats().ToJson().c_str() : "");
            std::fflush(stdout);
        }
    }
    // Read before Shutdown sends the clients away, because the count may be different afterwards.
    const std::size_t peersAtStop = server.stats().peers;
    const std::size_t unacknowledged = server.Shutdown(stopGraceMs);
    std::printf("kestrel-relay: stopping; sent %zu clients away, %zu did not acknowledge within %d ms\n",
                peersAtStop, unacknowledged, stopGraceMs);
    // Stopped only after the grace period, so the page can still be fetched while clients are
    // being sent away; it shows the last state published by the loop.
    metrics.Stop();
    // Printed whatever the interval, and after Shutdown, so the figures include what happened
    // while stopping.
    std::printf("kestrel-relay: stopped; stats %s%s%s\n", server.stats().ToJson().c_str(),
                server.trust() ? " trust " : "",
                server.trust() ? server.trust()->stats().ToJson().c_str() : "");
    std::fflush(stdout);
    return 0;
}
