#pragma once
#include <cstddef>
#include <cstdint>
#include "server/backend/OfflineBattleVerifier.h"
#include "server/trust/SigningKey.h"
#include "server/trust/TrustedKeys.h"

#include <filesystem>
#include <memory>
#include <string>

namespace kestrel::backend {

// Server settings; every limit the API enforces lives here.
struct BackendConfig {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0 takes a free port
    // Several processes listen on one port (SO_REUSEPORT) and the kernel spreads connections.
    bool reusePort = false;
    std::string db = "sqlite:kestrel-backend.db";
    bool syncFull = true;  // fsync every commit (survives power loss, not only a killed process)
    std::filesystem::path contentDir = "content";
    int workers = 8;  // HTTP worker threads, one database connection each
    int writers = 4;  // batches committed at once on PostgreSQL, one connection each (SQLite: 1)
    std::int64_t tokenTtlSeconds = 24 * 3600;
    std::size_t maxBodyBytes = 512 * 1024;  // an "ENDGAME" may carry a battle log
    int requestDeadlineSeconds = 10;  // first byte to last byte of one request
    int idleSeconds = 60;             // a kept-alive connection between requests
    std::size_t maxConnections = 20000;
    std::size_t maxStringLength = 64;      // display names, event keys, text attributes, short codes
    std::size_t maxDeviceIdLength = 128;
    std::size_t maxReceiptLength = 4096;   // signed data and signature
    int requestsPerMinute = 300;           // per account
    int authPerMinute = 30;                // per device
    int authPerAddressPerMinute = 600;     // sign-ins per client address (0 = no limit)
    int newAccountsPerAddressPerMinute = 10;  // accounts created per client address (0 = no limit)
    bool devRequests = false;
    bool metrics = false;  // answer GET /metrics (Prometheus text)
    std::string storePublicKey;  // base64 Ed25519 key; empty = purchases cannot be verified
    std::uint64_t seed = 0;      // 0 = a random seed
    // Signs the join tickets given at sign-in (null: no tickets; a relay that checks them
    // then admits nobody from this backend).
    std::shared_ptr<const trust::SigningKey> ticketKey;
    std::int64_t ticketTtlSeconds = 3600;
    // The secret key (Secrets::kKeyBytes raw bytes) device ids are hashed with before they are
    // stored or looked up. Required: never built in, never the same for two deployments.
    std::string deviceKey;
    // Relays whose battle records "ENDGAME" accepts (none: online battles cannot be paid).
    trust::TrustedKeys relayKeys;
    // Offline battles carry no record. Without verifyOffline: true pays them as claimed
    // (unverified, for development); false refuses them with OFFLINE_UNVERIFIED.
    bool payUnverifiedOffline = false;
    // Set: offline battles are paid only through their log ("battleLog", hex), replayed by
    // this, at the rank the replay gives (payUnverifiedOffline is then unused).
    OfflineBattleVerifier verifyOffline;
    // Decoded; the hex text is twice as long. A log of the game's own offline battle holds
    // every frame's length and the player's commands.
    std::size_t maxBattleLogBytes = 192 * 1024;
};

}  // namespace kestrel::backend
