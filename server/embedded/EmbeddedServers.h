#pragma once
// The backend and the relay a game process runs for itself on loopback when no servers are
// configured, so a player needs nobody to start a server.
//
// One set per data folder, shared by every game process on the machine: the first process
// takes an exclusive lock on "servers.lock" in the folder (held as long as it runs; the system
// drops it if the process dies), starts the backend (SQLite "backend.db" in the folder) and the
// relay on ephemeral loopback ports, each on its own thread, and writes their addresses to
// "servers.json". A later process finds the lock taken, reads the file and checks that the
// backend answers; it stops nothing when it quits. When the owner quits, its servers go with it.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace kestrel {

namespace backend {
class BackendServer;
class BackendService;
struct GameContent;
class SqlDatabase;
class SystemClock;
class SeededRandom;
}  // namespace backend
namespace relay {
class EnetRelayServer;
}

struct ServerEndpoints {
    std::string backendUrl;  // "http://127.0.0.1:PORT"
    std::string relayHost;
    std::uint16_t relayPort = 0;
};

class EmbeddedServers {
public:
    static constexpr const char* kLockFile = "servers.lock";
    static constexpr const char* kAddressFile = "servers.json";
    static constexpr const char* kDatabaseFile = "backend.db";
    // The backend's join-ticket key and the relay's battle-record key (mode 0600).
    static constexpr const char* kTicketKeyFile = "ticket.key";
    static constexpr const char* kRecordKeyFile = "relay-record.key";
    static constexpr const char* kDeviceKeyFile = "device.key";

    struct Options {
        std::filesystem::path dataFolder;
        std::filesystem::path contentDir;
        std::string storePublicKey;  // the local store's key, so its receipts verify
        int waitForOwnerMs = 10000;  // how long a later process waits for the owner's servers
    };

    // Starts the servers, or finds those of the process that owns the folder; null with
    // `error` set when neither works.
    static std::unique_ptr<EmbeddedServers> StartOrFind(const Options& options, std::string& error);
    ~EmbeddedServers();
    EmbeddedServers(const EmbeddedServers&) = delete;
    EmbeddedServers& operator=(const EmbeddedServers&) = delete;

    const ServerEndpoints& endpoints() const { return endpoints_; }
    // This process runs the servers (else it uses another process's).
    bool owner() const { return owner_; }

    // Whether a backend answers GET /healthz at `url`.
    static bool BackendAnswers(const std::string& url);

private:
    EmbeddedServers() = default;
    bool Start(const Options& options, std::string& error);

    ServerEndpoints endpoints_;
    bool owner_ = false;
    int lockFd_ = -1;
    std::filesystem::path addressFile_;
    std::unique_ptr<backend::GameContent> content_;
    std::unique_ptr<backend::SqlDatabase> db_;
    std::unique_ptr<backend::SystemClock> clock_;
    std::unique_ptr<backend::SeededRandom> random_;
    std::unique_ptr<backend::BackendService> service_;
    std::unique_ptr<backend::BackendServer> http_;
    std::unique_ptr<relay::EnetRelayServer> relay_;
    std::thread backendThread_;
    std::thread relayThread_;
    std::atomic<bool> stopRelay_{false};
};

}  // namespace kestrel
