// kestrel-lossy-proxy: a bad network between clients and a relay, for trying battles by hand:
//   kestrel-lossy-proxy --relay 127.0.0.1:5055 --port 6000 --loss 10 --latency 100 --jitter 50
#include "support/UdpLossProxy.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <iostream>

namespace {
// A signal handler may safely write only a very narrow set of types, of which this is one; the
// loop in main reads it after each pump, so a stop takes effect once the current Pump call
// returns.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}
}  // namespace

int main(int argc, char** argv) {
    std::string relay = "127.0.0.1:5055";
    int port = 0;
    std::uint32_t seed = 1;
    kestrel::test::UdpLossProxy::Settings settings;
    CLI::App app{"kestrel-lossy-proxy: forwards UDP to a relay through loss, delay, jitter and duplication"};
    app.add_option("--relay", relay, "the relay at HOST:PORT")->capture_default_str();
    app.add_option("--port", port, "port to listen on, 127.0.0.1 (0: a free one)")->capture_default_str();
    app.add_option("--loss", settings.lossPercent, "percent of datagrams lost, each way")
        ->capture_default_str();
    app.add_option("--duplicate", settings.duplicatePercent, "percent duplicated")->capture_default_str();
    app.add_option("--latency", settings.latencyMs, "one-way delay in ms")->capture_default_str();
    app.add_option("--jitter", settings.jitterMs, "each delay varies by up to this much either way")
        ->capture_default_str();
    app.add_option("--seed", seed, "seed of the draws")->capture_default_str();
    // On --help or a bad option this macro returns from main, so nothing below runs with half-read
    // settings.
    CLI11_PARSE(app, argc, argv);
    const auto colon = relay.rfind(':');
    if (colon == std::string::npos) {
        std::cerr << "--relay wants HOST:PORT\n";
        return 2;
    }
    kestrel::test::UdpLossProxy proxy(relay.substr(0, colon),
                                      std::uint16_t(std::stoi(relay.substr(colon + 1))), settings, seed,
                                      std::uint16_t(port));
    if (!proxy.ok()) {
        std::cerr << "cannot listen on port " << port << "\n";
        return 1;
    }
    // Prints the proxy's own port, since with --port 0 the option does not tell which one was
    // taken. The flush matters when stdout is a pipe: a script waiting for this line would
    // otherwise find it stuck in the buffer.
    std::printf("kestrel-lossy-proxy: listening on udp://127.0.0.1:%u\n", unsigned(proxy.port()));
    std::fflush(stdout);
    // With handlers in place, Ctrl-C or a TERM ends the loop instead of the process, so the totals
    // are still printed.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!g_stop) proxy.Pump(5);
    std::printf("kestrel-lossy-proxy: forwarded %llu, dropped %llu\n", (unsigned long long)proxy.forwarded(),
                (unsigned long long)proxy.dropped());
    return 0;
}
