// kestrel-backend: the game-server backend over HTTP+JSON.
#include "ReplayVerifier.h"
#include "data/ContentError.h"
#include "data/ContentLoader.h"
#include "platform/base/Log.h"
#include "platform/base/LogJson.h"
#include "server/backend/BackendServer.h"
#include "server/backend/BackendService.h"
#include "server/backend/GameContent.h"
#include "server/backend/Secrets.h"
#include "server/backend/SeededRandom.h"
#include "server/backend/SqlDatabase.h"
#include "server/backend/SystemClock.h"
#include "server/http/HttpServer.h"

#include <sodium.h>
#include <CLI/CLI.hpp>

#include <pthread.h>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

using namespace kestrel;
using namespace kestrel::backend;

namespace {
// Reads the whole file and cuts line ends and spaces from its end, so a key saved with a final
// newline compares as the bare text. Spaces at the start are kept, and an empty file gives an
// empty string.
std::string ReadKeyFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the store public key file " + path);
    std::ostringstream text;
    text << in.rdbuf();
    std::string key = text.str();
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r' || key.back() == ' ')) key.pop_back();
    return key;
}
}  // namespace

// Parses the options, handles the two modes that only write or print a key, then builds the
// service from storage up to the server and runs it until a signal. Exits with 2 when the device
// key option is missing or --listen is malformed, and with 1 when anything throws during setup or
// running.
int main(int argc, char** argv) {
    CLI::App app{"kestrel-backend: the game-server backend (HTTP+JSON)"};
    BackendConfig config;
    // Set before the options are declared, because capture_default_str shows the values the
    // variables hold at that moment.
    config.contentDir = ContentLoader::DefaultDir();
    std::string listen = "127.0.0.1:8080";
    std::string contentDir = config.contentDir.string();
    std::string sync = "full";
    std::string keyFile;
    app.add_option("--listen", listen, "HOST:PORT to listen on (port 0 takes a free port)")
        ->capture_default_str();
    app.add_option("--db", config.db,
                   "storage: sqlite:PATH, or postgres://USER@HOST:PORT/DB (several processes may share one "
                   "PostgreSQL database)")
        ->capture_default_str();
    app.add_flag(
        "--reuse-port", config.reusePort,
        "let other processes listen on the same port (SO_REUSEPORT; the kernel spreads connections)");
    app.add_option("--content", contentDir, "content directory (default: $KESTREL_CONTENT_DIR or ./content)")
        ->capture_default_str();
    app.add_option("--workers", config.workers, "worker threads, one database connection each")
        ->check(CLI::Range(1, 256))
        ->capture_default_str();
    app.add_option("--writers", config.writers,
                   "PostgreSQL: batches of writing requests committed at once, one connection each "
                   "(SQLite has one writer)")
        ->check(CLI::Range(1, 64))
        ->capture_default_str();
    app.add_option(
           "--sync", sync,
           "commit durability: full (on disk before the answer) or normal (SQLite synchronous=NORMAL, "
           "PostgreSQL synchronous_commit=off)")
        ->check(CLI::IsMember({"full", "normal"}))
        ->capture_default_str();
    // From one minute to 30 days, which is 2592000 seconds.
    app.add_option("--token-ttl", config.tokenTtlSeconds, "session token lifetime in seconds")
        ->check(CLI::Range(60, 30 * 24 * 3600))
        ->capture_default_str();
    // The upper bound of 1 << 20 is 1048576 bytes, one MiB.
    app.add_option("--max-body", config.maxBodyBytes, "largest request body in bytes")
        ->check(CLI::Range(256, 1 << 20))
        ->capture_default_str();
    app.add_option(
           "--request-deadline", config.requestDeadlineSeconds,
           "seconds from a request's first byte to its last (a client trickling bytes cannot extend it)")
        ->check(CLI::Range(1, 600))
        ->capture_default_str();
    app.add_option("--idle-timeout", config.idleSeconds,
                   "seconds a kept-alive connection may wait for its next request")
        ->check(CLI::Range(1, 3600))
        ->capture_default_str();
    app.add_option("--max-connections", config.maxConnections,
                   "open connections at most; at the cap the longest-idle one is closed for a new one")
        ->check(CLI::Range(16, 1'000'000))
        ->capture_default_str();
    app.add_option("--rate-limit", config.requestsPerMinute, "requests per account per minute (0 = no limit)")
        ->check(CLI::Range(0, 1000000))
        ->capture_default_str();
    app.add_option("--auth-rate-limit", config.authPerMinute, "sign-ins per device per minute (0 = no limit)")
        ->check(CLI::Range(0, 1000000))
        ->capture_default_str();
    bool logJson = false;
    app.add_flag("--log-json", logJson,
                 "log one JSON object a line ({\"time\", \"level\", \"message\"}) on standard error");
    app.add_flag("--metrics", config.metrics,
                 "answer GET /metrics (Prometheus text: requests, latencies, connections, commits)");
    app.add_option("--address-auth-limit", config.authPerAddressPerMinute,
                   "sign-ins per client address per minute (0 = no limit)")
        ->check(CLI::Range(0, 1000000))
        ->capture_default_str();
    app.add_option("--address-account-limit", config.newAccountsPerAddressPerMinute,
                   "new accounts per client address per minute (0 = no limit)")
        ->check(CLI::Range(0, 1000000))
        ->capture_default_str();
    app.add_flag("--dev-requests", config.devRequests,
                 "answer the developer panel's requests (off by default)");
    app.add_option("--store-public-key", config.storePublicKey,
                   "the store's Ed25519 public key (base64) for receipt checks");
    app.add_option("--store-public-key-file", keyFile, "file holding the store's public key (base64)");
    // Zero is replaced by random bytes before the random source is made, so only another value
    // gives draws that can be repeated.
    app.add_option("--seed", config.seed, "seed of the box and drop draws (0 = random)");
    std::string deviceKeyFile, newDeviceKey;
    app.add_option("--device-key-file", deviceKeyFile,
                   "the secret key device ids are hashed with before they are stored (64 hex digits; "
                   "required; make one with --new-device-key). Accounts stored under the older plain "
                   "hash are found by it once and moved to the keyed hash at their next sign-in");
    app.add_option("--new-device-key", newDeviceKey,
                   "write a new random device-id key to this file (mode 0600, never over an existing "
                   "file) and exit");
    // The three modes end up in two settings: pay sets payUnverifiedOffline, verify installs a
    // verifyOffline function, and refuse sets neither.
    std::string ticketKeyFile, relayKeyFile, offlineResults = "verify";
    std::vector<std::string> relayKeys;
    app.add_option(
        "--ticket-key-file", ticketKeyFile,
        "this backend's Ed25519 key for signing join tickets (a base64 seed; made, mode 0600, when "
        "the file does not exist); its public key is printed at start for the relay's "
        "--ticket-public-key (default: no tickets)");
    app.add_option("--ticket-ttl", config.ticketTtlSeconds, "join ticket lifetime in seconds")
        ->check(CLI::Range(60, 7 * 24 * 3600))
        ->capture_default_str();
    app.add_option("--trusted-relay-key", relayKeys,
                   "a relay's battle-record public key (base64; repeat or separate by commas); \"ENDGAME\" "
                   "of an online battle pays only with a record signed by one of them");
    app.add_option("--trusted-relay-key-file", relayKeyFile,
                   "a file of trusted relay public keys, one per line");
    app.add_option(
           "--offline-results", offlineResults,
           "offline battles (no relay record): verify (paid only when their battle log replays "
           "here, at the rank it replays to), pay (as claimed, unverified: for development) or refuse")
        ->check(CLI::IsMember({"verify", "pay", "refuse"}))
        ->capture_default_str();
    // Only the real-time limit is offered as an option; the other limits and maxWaiting keep the
    // defaults of their types.
    ReplayVerifierOptions verifierOptions;
    app.add_option("--battle-log-seconds", verifierOptions.limits.maxWallSeconds,
                   "with --offline-results verify: the real time one battle log's replay may take before it "
                   "is refused as unfinished")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 600.0));
    bool printTicketKey = false;
    app.add_flag("--print-ticket-public-key", printTicketKey,
                 "print the public key of --ticket-key-file (making the key if the file does not exist) for "
                 "the relay's --ticket-public-key, and exit");
    // An unknown name in the config file stops the start, so a misspelt option is not silently
    // ignored.
    app.allow_config_extras(CLI::config_extras_mode::error);
    app.set_config("--config", "",
                   "read options from this file (one `name = value` a line, names as the long options "
                   "without dashes; the command line wins)");
    // The macro returns from main by itself on a parse error and on --help, so nothing below runs
    // in those cases.
    CLI11_PARSE(app, argc, argv);
    // Set right after parsing, so that every later log line already has the chosen form.
    log_json::SetLines(logJson);
    config.payUnverifiedOffline = offlineResults == "pay";
    // Comes before the check for a device key, since this mode is how the first key is made and
    // could otherwise not be reached without one.
    if (!newDeviceKey.empty()) {
        try {
            // libsodium must be initialised before its random source is used. A negative result is
            // a failure; 1 only means that it was already initialised.
            if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
            Secrets::WriteNewKeyFile(newDeviceKey);
        } catch (const std::exception& e) {
            std::cerr << "kestrel-backend: " << e.what() << "\n";
            return 1;
        }
        std::printf("kestrel-backend: wrote a new device-id key to %s\n", newDeviceKey.c_str());
        return 0;
    }
    // Printing the ticket key does not hash device ids, so that mode is let through without a
    // device key.
    if (deviceKeyFile.empty() && !printTicketKey) {
        std::cerr << "kestrel-backend: no device-id key: make one with `kestrel-backend --new-device-key "
                     "device.key` (or `(umask 077; openssl rand -hex 32 > device.key)`) and start with "
                     "--device-key-file device.key\n";
        return 2;
    }

    if (!http::SplitHostPort(listen, config.host, config.port)) {
        std::cerr << "kestrel-backend: --listen must be HOST:PORT, got \"" << listen << "\"\n";
        return 2;
    }
    // The options were bound to plain strings, so the content path and sync mode are carried over
    // into the config by hand.
    config.contentDir = contentDir;
    config.syncFull = sync == "full";

    // Signals are taken by one thread so the server can be stopped cleanly.
    sigset_t signals;
    // Blocked before any thread of the server starts, because new threads inherit the mask. A
    // thread with SIGTERM unblocked could take the signal with its default action, which ends the
    // process without a clean stop. sigwait also needs the signals to be blocked.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        // Leaves before the storage is opened or a port is bound. Only the key goes to standard
        // output, so a script can capture it as it is.
        if (printTicketKey) {
            if (ticketKeyFile.empty())
                throw std::runtime_error("--print-ticket-public-key needs --ticket-key-file");
            std::printf("%s\n", trust::SigningKey::LoadOrCreate(ticketKeyFile).PublicKeyBase64().c_str());
            return 0;
        }
        // The file wins when both the key and a key file are given.
        if (!keyFile.empty()) config.storePublicKey = ReadKeyFile(keyFile);
        config.deviceKey = Secrets::ReadKeyFile(deviceKeyFile);
        // Without the option ticketKey stays null, which is tested again below before the key is
        // printed.
        if (!ticketKeyFile.empty())
            config.ticketKey =
                std::make_shared<trust::SigningKey>(trust::SigningKey::LoadOrCreate(ticketKeyFile));
        // Keys from the command line and from the file add up; neither replaces the other.
        for (const auto& k : relayKeys) config.relayKeys.AddList(k);
        if (!relayKeyFile.empty()) config.relayKeys.AddFile(relayKeyFile);
        if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
        if (config.seed == 0) randombytes_buf(&config.seed, sizeof config.seed);
        // Loaded before the database is opened, so bad content ends the start with the storage
        // untouched.
        GameContent content = GameContent::Load(config.contentDir);
        if (offlineResults == "verify")
            config.verifyOffline = MakeReplayVerifier(config.contentDir, verifierOptions);
        // The database, clock and random source are declared before the service and server that
        // are built on them, so they are destroyed after them. Keep this order when adding a
        // dependency.
        auto db = SqlDatabase::Open(config.db, config.syncFull);
        SystemClock clock;
        SeededRandom random(config.seed);
        BackendService service(config, content, *db, clock, random);
        BackendServer server(service);
        // Must come before the address is printed: with port 0 the real port is known only once
        // the socket is bound.
        server.Bind();
        std::printf("kestrel-backend: listening on %s\n", server.Url().c_str());
        if (config.ticketKey)
            std::printf("kestrel-backend: join tickets signed with key %s\n",
                        config.ticketKey->PublicKeyBase64().c_str());
        // Standard output is fully buffered when it goes to a pipe, so without the flush a program
        // that started this one and waits for the address would not see it.
        std::fflush(stdout);
        Log::Info(
            "kestrel-backend: listening on {0} (storage {1}, {2} workers, store key {3}, developer requests "
            "{4}, "
            "{5} trusted relay keys, offline results {6})",
            server.Url(), db->Describe(), config.workers, config.storePublicKey.empty() ? "not set" : "set",
            config.devRequests ? "on" : "off", config.relayKeys.size(), offlineResults);
        // Takes the signal as an ordinary call in a normal thread, so it may log and stop the
        // server, which a signal handler could not do safely. It uses signals and server by
        // reference and is joined before either goes out of scope.
        std::thread waiter([&] {
            int sig = 0;
            sigwait(&signals, &sig);
            Log::Info("kestrel-backend: stopping on signal {0}", sig);
            server.Stop();
        });
        server.Run();
        // If Run returned without a signal, the waiter is still blocked in sigwait and the join
        // would hang; this SIGTERM wakes it, and it then calls Stop on a server that has already
        // left Run. If a signal did arrive, the thread is not yet joined, so its handle is still
        // valid.
        pthread_kill(waiter.native_handle(), SIGTERM);
        waiter.join();
        return 0;
    } catch (const ContentError& e) {
        // Handlers are tried in order, so this one must stay ahead of the general handler for
        // content errors to keep their own wording.
        std::cerr << "kestrel-backend: bad content: " << e.what() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "kestrel-backend: " << e.what() << "\n";
    }
    // Reached only from the handlers above, since every other path has returned.
    return 1;
}
