/*
 * Runs a real backend service and its HTTP server inside the test process and gives tests a JSON
 * client to drive them. BackendHarness builds its parts in dependency order, from database and
 * config through content and service to the server, which then runs on a thread of its own; the
 * destructor undoes this in reverse. TestStore signs purchase receipts and the relay key signs
 * battle records, and the public half of each goes into the config so that the backend can check
 * them. A BackendClient keeps the token and user id of its last successful sign-in, so signing in
 * comes before requests made in an account's name.
 */
#pragma once
// A backend on an ephemeral loopback port with a database of its own (a temporary SQLite file,
// or with KESTREL_TEST_STORE=postgres a fresh schema on the server of KESTREL_TEST_POSTGRES), a
// hand-driven clock and a store key pair, plus a small JSON client for it.
#include "data/ContentLoader.h"
#include "server/backend/BackendServer.h"
#include "server/backend/BackendService.h"
#include "server/backend/GameContent.h"
#include "server/backend/ManualClock.h"
#include "server/backend/Secrets.h"
#include "server/backend/SeededRandom.h"
#include "server/trust/BattleRecord.h"
#include "server/trust/SigningKey.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sodium.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kestrel::test {

// Run on PostgreSQL without a server, every test is skipped and says why.
class IntegrationStoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (IntegrationEngine() == TestEngine::Postgres && TestPostgresUrl().empty())
            GTEST_SKIP() << kNoPostgres;
    }
};
// As an inline variable this has one definition however many test files include the header, so the
// environment is registered once per program. GoogleTest owns the object from then on and deletes
// it.
inline ::testing::Environment* const kIntegrationStoreEnvironment =
    ::testing::AddGlobalTestEnvironment(new IntegrationStoreEnvironment);

// A status of -1 with a null body means that no HTTP answer came at all. A body that isn't JSON
// becomes nlohmann's discarded value, because Post parses with exceptions off.
struct JsonReply {
    int status = 0;
    nlohmann::json body;
};

// One signed-in device talking to a backend.
class BackendClient {
public:
    BackendClient(const std::string& host, int port) : http_(host, port) {
        http_.set_tcp_nodelay(true);
        http_.set_keep_alive(true);
        // A request that replays a battle takes seconds in a sanitizer build (the library waits 5).
        http_.set_read_timeout(60, 0);
    }

    JsonReply Post(const std::string& path, const std::string& body, const std::string& idempotencyKey = "") {
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        if (!idempotencyKey.empty()) headers.emplace("Idempotency-Key", idempotencyKey);
        auto res = http_.Post(path.c_str(), headers, body, "application/json");
        if (!res) return JsonReply{-1, nullptr};
        return JsonReply{res->status, nlohmann::json::parse(res->body, nullptr, false)};
    }
    // A std::string body picks the overload above and is sent as it stands, while a json body is
    // serialized here. A bare literal converts equally well to both, so callers with raw text
    // write std::string("{}").
    JsonReply Post(const std::string& path, const nlohmann::json& body, const std::string& key = "") {
        return Post(path, body.dump(), key);
    }

    // A failed sign-in leaves the earlier token and userId in place. Once a token is held, it is
    // sent with later sign-ins as well.
    JsonReply Auth(const std::string& deviceId, const std::string& displayName = "") {
        nlohmann::json body = {{"deviceId", deviceId}};
        if (!displayName.empty()) body["displayName"] = displayName;
        JsonReply r = Post("/v1/auth/device", body);
        if (r.status == 200) {
            token = r.body["authToken"];
            userId = r.body["userId"];
        }
        return r;
    }
    JsonReply Event(const std::string& key, nlohmann::json attributes = nlohmann::json::object(),
                    const std::string& idem = "") {
        return Post("/v1/event", nlohmann::json{{"eventKey", key}, {"attributes", attributes}}, idem);
    }
    // The "response" member of an event reply.
    nlohmann::json Response(const std::string& key, nlohmann::json attributes = nlohmann::json::object()) {
        JsonReply r = Event(key, std::move(attributes));
        // This check doesn't end the test. On an error object without "scriptData", the lookup
        // below creates null members, so the caller gets null.
        EXPECT_EQ(r.status, 200) << key << ": " << r.body.dump();
        return r.body["scriptData"]["response"];
    }
    // A new device with a created account (REGISTER done) and its snapshot after signing in again.
    nlohmann::json NewPlayer(const std::string& deviceId, int hero = 1) {
        EXPECT_EQ(Auth(deviceId).status, 200);
        EXPECT_EQ(Event("REGISTER", {{"heroId", hero}}).status, 200);
        JsonReply again = Auth(deviceId);
        return again.body["scriptData"]["authenticateData"];
    }
    // Reads the account by signing in, which also replaces token and userId. Asking for another
    // device would therefore switch this client to that account.
    nlohmann::json Snapshot(const std::string& deviceId) {
        return Auth(deviceId).body["scriptData"]["authenticateData"];
    }

    std::string token;
    std::string userId;

private:
    httplib::Client http_;
};

// The store's key pair, made fresh for each test.
struct TestStore {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    TestStore() {
        // sodium_init returns 1 when the library is already set up, as it is from the second
        // harness on, so only a negative value is a failure.
        if (sodium_init() < 0) ADD_FAILURE() << "libsodium";
        crypto_sign_keypair(pk, sk);
    }
    static std::string Base64(const unsigned char* data, std::size_t size) {
        // The encoded length counts a terminating zero, which pop_back removes: a 64-byte
        // signature needs 89 bytes here and yields 88 characters.
        std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
        out.pop_back();
        return out;
    }
    std::string PublicKey() const { return Base64(pk, sizeof pk); }
    nlohmann::json Receipt(const std::string& orderId, const std::string& productId,
                           const std::string& accountId) const {
        // The signature covers these exact bytes, so the same text is signed and then sent.
        // Serializing the object a second time in another form would break it.
        std::string data = nlohmann::json{
            {"orderId", orderId},
            {"productId", productId},
            {"accountId", accountId},
            {"purchaseTime",
             1}}.dump();
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                             sk);
        return {{"signedData", data}, {"signature", Base64(sig, sizeof sig)}};
    }
};

class BackendHarness {
public:
    static constexpr std::int64_t kStart = 1'700'000'000;

    // `tune` runs after the defaults are set and before the service is built, so it can replace
    // them. The database exists by then, so changing config.db there doesn't alter which one is
    // opened.
    explicit BackendHarness(const std::function<void(backend::BackendConfig&)>& tune = {})
        : clock(kStart), random(7) {
        static int counter = 0;
        // The process id keeps test programs running side by side apart, and the counter does the
        // same for harnesses within one program. Clearing the folder first removes what an ended
        // process with the same id may have left.
        dir = std::filesystem::temp_directory_path() /
              ("kestrel-backend-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        database = std::make_unique<TestDatabase>(IntegrationEngine());
        dbPath = database->path();
        config.host = "127.0.0.1";
        config.port = 0;
        config.db = database->url();
        config.syncFull = false;
        config.workers = 8;
        config.devRequests = true;
        config.authPerAddressPerMinute = 0;  // every test client comes from 127.0.0.1
        config.newAccountsPerAddressPerMinute = 0;
        config.storePublicKey = store.PublicKey();
        config.relayKeys.Add(relayKey.PublicKeyBase64());
        config.deviceKey = std::string(backend::Secrets::kKeyBytes, '\x5a');
        if (tune) tune(config);
        content =
            std::make_unique<backend::GameContent>(backend::GameContent::Load(ContentLoader::DefaultDir()));
        db = database->Open();
        service = std::make_unique<backend::BackendService>(config, *content, *db, clock, random);
        server = std::make_unique<backend::BackendServer>(*service);
        // Port 0 lets the system choose a free port, and Bind returns the one chosen. It runs
        // before the thread starts, so `port` is set before a client can be made.
        port = server->Bind();
        thread = std::thread([this] { server->Run(); });
        while (!server->IsRunning()) std::this_thread::yield();  // so Stop() cannot come before Run()
    }
    ~BackendHarness() {
        // Stop lets Run return so that the join can finish. The server goes before the service it
        // refers to, the service before the database it uses, and the opened database before the
        // TestDatabase it came from.
        server->Stop();
        thread.join();
        server.reset();
        service.reset();
        db.reset();
        database.reset();
        std::filesystem::remove_all(dir);
    }
    // Each call gives a separate client without a token, so one test can act for several accounts.
    BackendClient Client() { return BackendClient("127.0.0.1", port); }

    // A battle record the trusted relay signed: `players` as {account, rank}.
    std::string Record(const std::string& battleId, const std::vector<std::pair<std::string, int>>& players,
                       const trust::SigningKey* key = nullptr) const {
        trust::BattleRecord record;
        record.battleId = battleId;
        record.room = "room-" + battleId;
        // Record times are in milliseconds: the clock's start times 1000, with the end 90 seconds
        // later.
        record.startedAt = kStart * 1000;
        record.endedAt = kStart * 1000 + 90'000;
        record.final = true;
        int actor = 0;
        // Actor numbers follow the order of the list, from 1. A rank of 0 stands for a player
        // without a rank.
        for (const auto& [account, rank] : players) record.players.push_back({account, ++actor, 1, rank});
        // Without a key the record is signed by the relay whose public key the config holds.
        // Another key gives a well-formed record from a relay the backend doesn't know.
        return record.Seal(key ? *key : relayKey);
    }
    // "ENDGAME" attributes of a battle of its own in which `c` took `rank`.
    nlohmann::json Battle(const BackendClient& c, int rank) {
        // The counter gives each record a new battle id ("battle-1", "battle-2"), so a second call
        // isn't taken for a repeat of the first.
        return {{"rank", rank},
                {"record", Record("battle-" + std::to_string(++battles), {{c.userId, rank}})}};
    }

    std::filesystem::path dir;
    std::unique_ptr<TestDatabase> database;
    std::string dbPath;  // the SQLite file ("" on PostgreSQL)
    backend::BackendConfig config;
    backend::ManualClock clock;
    backend::SeededRandom random;
    TestStore store;
    // Generated by its initializer, so the key exists when the constructor body adds its public
    // half to the config.
    trust::SigningKey relayKey = trust::SigningKey::Generate();
    std::atomic<int> battles{0};
    std::unique_ptr<backend::GameContent> content;
    std::unique_ptr<backend::SqlDatabase> db;
    std::unique_ptr<backend::BackendService> service;
    std::unique_ptr<backend::BackendServer> server;
    int port = 0;
    std::thread thread;
};

}  // namespace kestrel::test
