// kestrel-relay-flood: measures what hostile peers cost a relay. It starts the relay binary,
// then, round after round, opens N connections that each send one huge reliable message,
// samples the relay's resident memory while they send, drops them all and samples again
// once they are gone. Prints one JSON document (figures in kB).
#include <enet/enet.h>

#include <CLI/CLI.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Takes the figure from the kernel's status text: for "VmRSS:    5120 kB" the substr drops the
// six-character label, and stol skips the blanks and stops before the unit, giving 5120. Returns
// -1 if the file cannot be opened or has no such line, as for a process that has ended; callers
// that take a maximum then keep the peak they had.
long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// Starts the relay on a free port; returns its pid and port (0 on failure).
pid_t StartRelay(const std::string& binary, const std::vector<std::string>& extra, int& port) {
    int out[2];
    if (pipe(out) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        // The child's stdout becomes the pipe's write end, which is how the parent learns the port
        // the relay was given.
        dup2(out[1], 1);
        close(out[0]);
        std::vector<std::string> args{binary, "--host", "127.0.0.1", "--port", "0", "--stats-interval", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        // execv wants a null-terminated array of mutable pointers. These point into the strings of
        // args, so args must not change once the loop has run.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // execv returns only if it failed. _exit then ends the child without flushing stdio
        // buffers or running exit handlers copied from the parent.
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    // The parent must give up its copy of the write end, or the pipe would never report end of
    // file after the relay exits and the reads below would block.
    close(out[1]);
    FILE* in = fdopen(out[0], "r");
    char line[256] = {};
    port = 0;
    // The first line is expected to end in ":PORT". If the child ends without printing, fgets
    // returns null and port stays 0, which main takes as a failed start.
    if (fgets(line, sizeof(line), in)) {
        const std::string text(line);
        const auto colon = text.rfind(':');
        if (colon != std::string::npos) port = std::stoi(text.substr(colon + 1));
    }
    // The rest of its output is not needed; keep the pipe drained by a thread.
    std::thread([in] {
        // A full pipe would block the relay in its next write. The thread owns the stream from
        // here on and closes it when the relay's end is gone.
        char buf[512];
        while (fgets(buf, sizeof(buf), in)) {
        }
        fclose(in);
    }).detach();
    return pid;
}

// Handles whatever is pending on one host without waiting (timeout 0) and adds to the caller's
// counters. An attempt that fails or times out also arrives as a DISCONNECT event, so it counts as
// dropped. A received packet belongs to the caller and has to be destroyed here.
void Service(ENetHost* host, int& connected, int& dropped) {
    ENetEvent ev;
    while (enet_host_service(host, &ev, 0) > 0) {
        if (ev.type == ENET_EVENT_TYPE_CONNECT) ++connected;
        if (ev.type == ENET_EVENT_TYPE_DISCONNECT) ++dropped;
        if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string binary;
    int connections = 100, rounds = 4;
    double messageMib = 30, sendSeconds = 6, settleSeconds = 3;
    std::vector<std::string> relayArgs;
    CLI::App app{"kestrel-relay-flood: the relay's memory under connections that send huge messages"};
    app.add_option("--relay-binary", binary, "kestrel-relay to start")->required();
    app.add_option("--connections", connections, "hostile connections per round")->capture_default_str();
    app.add_option("--message-mib", messageMib, "size of each one's message")->capture_default_str();
    app.add_option("--rounds", rounds, "rounds")->capture_default_str();
    app.add_option("--send-seconds", sendSeconds, "how long each round sends")->capture_default_str();
    app.add_option("--settle-seconds", settleSeconds, "wait after they left before sampling")
        ->capture_default_str();
    app.add_option("--relay-arg", relayArgs, "an argument for the relay (repeatable)");
    CLI11_PARSE(app, argc, argv);

    if (enet_initialize() != 0) return 2;
    int port = 0;
    const pid_t relay = StartRelay(binary, relayArgs, port);
    if (relay <= 0 || port <= 0) {
        std::cerr << "relay did not start\n";
        return 2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long baseline = ResidentKb(relay);
    // The default of 30 MiB makes 31,457,280 bytes. The buffer lives outside the rounds because
    // queued packets refer to it directly, so it must outlive every host that sends it.
    std::vector<std::uint8_t> message(static_cast<std::size_t>(messageMib * 1024 * 1024), 0x41);
    std::string roundsJson;
    long overallPeak = baseline;
    for (int r = 0; r < rounds; ++r) {
        // A socket of its own for each connection, as separate attackers would have.
        std::vector<ENetHost*> hosts;
        std::vector<ENetPeer*> peers;
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = static_cast<enet_uint16>(port);
        for (int i = 0; i < connections; ++i) {
            // A client host with one peer, two channels and no bandwidth limit. If no more can be
            // created, the round goes on with those it has; hosts and peers stay parallel, which
            // the teardown by index relies on.
            ENetHost* host = enet_host_create(nullptr, 1, 2, 0, 0);
            if (!host) break;
            hosts.push_back(host);
            peers.push_back(enet_host_connect(host, &address, 2, 0));
        }
        int connected = 0, dropped = 0;
        auto serviceAll = [&] {
            for (ENetHost* h : hosts) Service(h, connected, dropped);
        };
        // Each host ends up as connected or dropped, so the wait is over when the two add up to
        // the number of hosts, or after ten seconds at the latest.
        const auto connectBy = Clock::now() + std::chrono::seconds(10);
        while (connected + dropped < int(hosts.size()) && Clock::now() < connectBy) serviceAll();
        // One buffer for all: the packets point at it instead of copying it.
        for (ENetPeer* p : peers) {
            if (p->state != ENET_PEER_STATE_CONNECTED) continue;
            ENetPacket* packet = enet_packet_create(message.data(), message.size(),
                                                    ENET_PACKET_FLAG_RELIABLE | ENET_PACKET_FLAG_NO_ALLOCATE);
            // ENet takes over the packet only if the send succeeds; after a failure it is still
            // ours to free. Destroying it leaves the shared buffer alone because of the
            // NO_ALLOCATE flag.
            if (enet_peer_send(p, 0, packet) != 0) enet_packet_destroy(packet);
        }
        long peak = ResidentKb(relay);
        const auto sendUntil = Clock::now() + std::chrono::duration<double>(sendSeconds);
        auto nextSample = Clock::now();
        while (Clock::now() < sendUntil) {
            serviceAll();  // as fast as ENet lets it: no pause between services
            if (Clock::now() >= nextSample) {
                peak = std::max(peak, ResidentKb(relay));
                // Stepping from the previous due time rather than from now keeps the 50 ms grid,
                // about 120 samples in 6 seconds; after a slow pass the missed ones are caught up
                // on the next passes.
                nextSample += std::chrono::milliseconds(50);
            }
        }
        for (std::size_t i = 0; i < hosts.size(); ++i) {
            // Notifies the relay at once and discards what is still queued, so the relay need not
            // wait for a timeout. The peer lives inside its host, so the host is destroyed last.
            enet_peer_disconnect_now(peers[i], 0);
            enet_host_flush(hosts[i]);
            enet_host_destroy(hosts[i]);
        }
        const auto settleUntil = Clock::now() + std::chrono::duration<double>(settleSeconds);
        while (Clock::now() < settleUntil) {
            // Sampling goes on while the connections are being cleared away, so a peak reached
            // after the sending still counts.
            peak = std::max(peak, ResidentKb(relay));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const long after = ResidentKb(relay);
        overallPeak = std::max(overallPeak, peak);
        // The separator goes before every object but the first, so zero rounds still give a valid
        // empty array.
        if (!roundsJson.empty()) roundsJson += ", ";
        roundsJson += "{\"connected\": " + std::to_string(connected) +
                      ", \"peakKb\": " + std::to_string(peak) + ", \"afterKb\": " + std::to_string(after) +
                      "}";
    }
    // Has to be read before the kill, as an ended process has no resident memory to report.
    const long final = ResidentKb(relay);
    kill(relay, SIGTERM);
    int status = 0;
    // Collects the child's exit status so that no zombie is left, and waits until the relay has
    // really ended.
    waitpid(relay, &status, 0);
    enet_deinitialize();
    std::printf(
        "{\"connections\": %d, \"messageMib\": %.1f, \"baselineKb\": %ld, \"peakKb\": %ld, \"finalKb\": %ld, "
        "\"finalOverBaseline\": %.3f, \"rounds\": [%s]}\n",
        connections, messageMib, baseline, overallPeak, final,
        baseline > 0 ? double(final) / double(baseline) : 0.0, roundsJson.c_str());
    return 0;
}
