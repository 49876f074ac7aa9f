// kestrel-relay: the realtime room service on UDP.
#include "platform/base/Log.h"
#include "server/relay/EnetRelayServer.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}
}  // namespace

int main(int argc, char** argv) {
    using namespace kestrel;
    relay::EnetRelayServer::Options options;
    double statsInterval = 10;
    int maxActors = options.config.maxActorsPerRoom;
    std::size_t maxRooms = options.config.maxRooms;
    CLI::App app{"kestrel-relay: rooms, lobbies, events, remote calls and streams over UDP"};
    app.add_option("--host", options.host, "address to listen on")->capture_default_str();
    app.add_option("--port", options.port, "UDP port (0: any free port)")->capture_default_str();
    app.add_option("--max-peers", options.maxPeers, "connections at once")
        ->capture_default_str()
        ->check(CLI::Range(1, 4095));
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
    app.add_option("--connects-per-second", options.perAddress.perSecond,
                   "new connections per second one IP address may make, steadily (0: no limit)")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 100000.0));
    app.add_option("--connect-burst", options.perAddress.burst,
                   "new connections one IP address may make at once before the rate applies")
        ->capture_default_str()
        ->check(CLI::Range(1.0, 100000.0));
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
    CLI11_PARSE(app, argc, argv);
    options.config.maxActorsPerRoom = maxActors;
    options.config.maxRooms = maxRooms;
    if (!ticketKeys.empty() || !ticketKeyFile.empty() || !recordKeyFile.empty()) {
        relay::RelayTrust::Options trust;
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

    relay::EnetRelayServer server;
    std::string error;
    if (!server.Start(options, error)) {
        std::cerr << "kestrel-relay: " << error << "\n";
        return 1;
    }
    std::printf("kestrel-relay: listening on udp://%s:%u\n", server.host().c_str(),
                static_cast<unsigned>(server.port()));
    std::fflush(stdout);
    Log::Info("kestrel-relay listening on udp://{0}:{1}", server.host(), server.port());
    if (options.trust) {
        if (options.trust->recordKey)
            std::printf("kestrel-relay: battle records signed with key %s\n",
                        options.trust->recordKey->PublicKeyBase64().c_str());
        std::printf("kestrel-relay: join tickets %s\n",
                    options.trust->ticketKeys.empty() ? "not checked" : "checked");
        std::fflush(stdout);
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    auto nextStats = std::chrono::steady_clock::now() + std::chrono::duration<double>(statsInterval);
    while (!g_stop) {
        server.Poll(5);
        if (statsInterval > 0 && std::chrono::steady_clock::now() >= nextStats) {
            nextStats += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(statsInterval));
            std::printf(
                "kestrel-relay: stats %s refused %llu too many, %llu too fast%s%s\n",
                server.stats().ToJson().c_str(), static_cast<unsigned long long>(server.refusedPeers()),
                static_cast<unsigned long long>(server.refusedConnects()), server.trust() ? " trust " : "",
                server.trust() ? server.trust()->stats().ToJson().c_str() : "");
            std::fflush(stdout);
        }
    }
    std::printf("kestrel-relay: stopped; stats %s%s%s\n", server.stats().ToJson().c_str(),
                server.trust() ? " trust " : "",
                server.trust() ? server.trust()->stats().ToJson().c_str() : "");
    std::fflush(stdout);
    return 0;
}
