/*
 * Gives a game process a backend and a relay on loopback, either its own or those of another
 * process using the same data folder. A file lock decides: the winner runs Start, which loads
 * keys, brings up the backend, then the relay, and publishes both addresses in a file; a loser
 * polls that file until the backend in it answers. The destructor takes down whatever was started,
 * so it also cleans up after a Start that failed halfway.
 */
#include "server/embedded/EmbeddedServers.h"

#include "platform/base/Log.h"
#include "server/backend/BackendServer.h"
#include "server/backend/BackendService.h"
#include "server/backend/GameContent.h"
#include "server/backend/Secrets.h"
#include "server/backend/SeededRandom.h"
#include "server/backend/SqlDatabase.h"
#include "server/backend/SystemClock.h"
#include "server/relay/EnetRelayServer.h"
#include "server/trust/SigningKey.h"

#include <httplib.h>
#include <sodium.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <fstream>

namespace kestrel {

namespace {

bool ReadAddresses(const std::filesystem::path& file, ServerEndpoints& out) {
    std::ifstream in(file);
    if (!in) return false;
    // Parsing with exceptions off turns broken JSON into a discarded value, which fails the
    // is_object test below.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object() || !doc.contains("backend") || !doc.contains("relayHost") ||
        !doc.contains("relayPort"))
        return false;
    if (!doc["backend"].is_string() || !doc["relayHost"].is_string() || !doc["relayPort"].is_number_integer())
        return false;
    const int port = doc["relayPort"].get<int>();
    // Checked before the cast to 16 bits, which would silently turn 70000 into 4464.
    if (port <= 0 || port > 65535) return false;
    out.backendUrl = doc["backend"].get<std::string>();
    out.relayHost = doc["relayHost"].get<std::string>();
    out.relayPort = static_cast<std::uint16_t>(port);
    // Only loopback servers are ever written here; anything else is not ours to trust.
    return out.backendUrl.rfind("http://127.0.0.1:", 0) == 0 && out.relayHost == "127.0.0.1";
}

// Writes beside the target and renames over it, so a process polling the file sees the old content
// or the whole new one, not half a document.
bool WriteAddresses(const std::filesystem::path& file, const ServerEndpoints& e) {
    const std::filesystem::path temporary = file.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out) return false;
        out << nlohmann::json{{"backend", e.backendUrl},
                              {"relayHost", e.relayHost},
                              {"relayPort", e.relayPort},
                              {"pid", static_cast<long>(::getpid())}}
                   .dump();
        // A failed write, such as on a full disk, returns before the rename and leaves the
        // existing file alone.
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    return !ec;
}

}  // namespace

// The timeouts are short because StartOrFind calls this in its waiting loop; a backend that
// accepts but stays silent costs about two seconds a try.
bool EmbeddedServers::BackendAnswers(const std::string& url) {
    httplib::Client http(url);
    http.set_connection_timeout(1, 0);
    http.set_read_timeout(2, 0);
    auto result = http.Get("/healthz");
    return result && result->status == 200;
}

std::unique_ptr<EmbeddedServers> EmbeddedServers::StartOrFind(const Options& options, std::string& error) {
    std::error_code ec;
    // An error here is not reported by itself; without the folder, opening the lock file fails and
    // gives the message.
    std::filesystem::create_directories(options.dataFolder, ec);
    const std::filesystem::path lockPath = options.dataFolder / kLockFile;
    std::unique_ptr<EmbeddedServers> servers(new EmbeddedServers());
    servers->addressFile_ = options.dataFolder / kAddressFile;
    // The lock belongs to the open file, so O_CLOEXEC matters: a program started from this process
    // would otherwise inherit the descriptor and could hold the lock after the game has quit.
    servers->lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (servers->lockFd_ < 0) {
        error = "cannot open " + lockPath.string();
        return nullptr;
    }
    if (::flock(servers->lockFd_, LOCK_EX | LOCK_NB) == 0) {
        servers->owner_ = true;
        // Returning null destroys the half-started object, which stops its threads and releases
        // the lock.
        if (!servers->Start(options, error)) return nullptr;
        return servers;
    }
    // Another process owns the folder: use its servers once they answer.
    ::close(servers->lockFd_);
    // Keeps the destructor from closing this number again, when it may already belong to another
    // file.
    servers->lockFd_ = -1;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(options.waitForOwnerMs);
    // The test comes last, so even a wait of 0 ms gets one try. With 10000 ms and tries that fail
    // at once, the 100 ms pause allows roughly 100 of them.
    do {
        ServerEndpoints found;
        if (ReadAddresses(servers->addressFile_, found) && BackendAnswers(found.backendUrl)) {
            servers->endpoints_ = found;
            Log::Info("Using the servers of another game process: {0}, udp://{1}:{2}", found.backendUrl,
                      found.relayHost, found.relayPort);
            return servers;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    error = "another game process holds " + lockPath.string() + " but its servers do not answer";
    return nullptr;
}

bool EmbeddedServers::Start(const Options& options, std::string& error) {
    // This folder's own keys: the backend signs join tickets the relay checks, the relay signs
    // battle records the backend pays by. Neither trusts anyone else's.
    std::shared_ptr<trust::SigningKey> ticketKey;
    std::optional<trust::SigningKey> recordKey;
    std::string deviceKey;
    try {
        ticketKey = std::make_shared<trust::SigningKey>(
            trust::SigningKey::LoadOrCreate(options.dataFolder / kTicketKeyFile));
        recordKey = trust::SigningKey::LoadOrCreate(options.dataFolder / kRecordKeyFile);
        deviceKey = backend::Secrets::LoadOrCreateKeyFile(options.dataFolder / kDeviceKeyFile);
    } catch (const std::exception& e) {
        error = std::string("embedded servers' keys: ") + e.what();
        return false;
    }
    try {
        // The result is 1 when the library was already initialised, so only a negative value is a
        // failure.
        if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
        backend::BackendConfig config;
        config.host = "127.0.0.1";
        config.port = 0;
        config.db = "sqlite:" + (options.dataFolder / kDatabaseFile).string();
        config.contentDir = options.contentDir;
        config.workers = 2;
        config.storePublicKey = options.storePublicKey;
        config.ticketKey = ticketKey;
        config.deviceKey = deviceKey;
        config.relayKeys.Add(recordKey->PublicKeyBase64());
        // The player's own servers, on the player's machine and database: a replay of the
        // player's offline battles would prove nothing to anyone, and it would run the battle
        // code on a server thread beside the game's own world (its template tables are shared
        // by the whole process and written by every world that starts). Paid as claimed.
        config.payUnverifiedOffline = true;
        randombytes_buf(&config.seed, sizeof config.seed);
        content_ = std::make_unique<backend::GameContent>(backend::GameContent::Load(options.contentDir));
        db_ = backend::SqlDatabase::Open(config.db, config.syncFull);
        clock_ = std::make_unique<backend::SystemClock>();
        random_ = std::make_unique<backend::SeededRandom>(config.seed);
        service_ = std::make_unique<backend::BackendService>(config, *content_, *db_, *clock_, *random_);
        http_ = std::make_unique<backend::BackendServer>(*service_);
        // Binding on this thread lets a failure reach the catch below; an exception leaving the
        // server thread would end the process.
        http_->Bind();
        backendThread_ = std::thread([this] { http_->Run(); });
        while (!http_->IsRunning()) std::this_thread::yield();
    } catch (const std::exception& e) {
        error = std::string("embedded backend: ") + e.what();
        return false;
    }
    relay_ = std::make_unique<relay::EnetRelayServer>();
    relay::EnetRelayServer::Options relayOptions;
    relayOptions.host = "127.0.0.1";
    relayOptions.port = 0;
    relay::RelayTrust::Options trustOptions;
    trustOptions.ticketKeys.Add(ticketKey->PublicKeyBase64());
    // The private key can be moved away now because its public half went into the backend's
    // configuration above.
    trustOptions.recordKey = std::move(recordKey);
    relayOptions.trust = std::move(trustOptions);
    std::string relayError;
    // The backend thread is already running at this point; the destructor stops and joins it when
    // this returns false.
    if (!relay_->Start(relayOptions, relayError)) {
        error = "embedded relay: " + relayError;
        return false;
    }
    // The flag is read between polls, so a stop takes effect once the current Poll returns.
    relayThread_ = std::thread([this] {
        while (!stopRelay_.load()) relay_->Poll(5);
    });
    endpoints_.backendUrl = http_->Url();
    endpoints_.relayHost = relay_->host();
    endpoints_.relayPort = relay_->port();
    // Not fatal: this process has the addresses in memory, but later processes cannot find the
    // servers through the file.
    if (!WriteAddresses(addressFile_, endpoints_)) Log::Warning("Cannot write {0}", addressFile_.string());
    Log::Info("Embedded servers: backend {0}, relay udp://{1}:{2}", endpoints_.backendUrl,
              endpoints_.relayHost, endpoints_.relayPort);
    return true;
}

// Each thread is joined before the object it runs on is destroyed. The service goes after the HTTP
// server that calls it and before the database it uses.
EmbeddedServers::~EmbeddedServers() {
    if (relayThread_.joinable()) {
        stopRelay_ = true;
        relayThread_.join();
    }
    relay_.reset();
    if (http_) http_->Stop();
    if (backendThread_.joinable()) backendThread_.join();
    http_.reset();
    service_.reset();
    db_.reset();
    // Removed while the lock is still held. After the release another process could become owner,
    // and this would delete its new address file.
    if (owner_) {
        std::error_code ec;
        std::filesystem::remove(addressFile_, ec);
    }
    if (lockFd_ >= 0) ::close(lockFd_);
}

}  // namespace kestrel
