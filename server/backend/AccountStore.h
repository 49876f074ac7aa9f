#pragma once
#include "server/backend/SqlConnection.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::backend {

// The account tables, on one connection inside the caller's transaction. Prepared statements only.
class AccountStore {
public:
    // An account's row and the parts of its state that were asked for (each a JSON text; a part
    // never stored is absent).
    struct Row {
        std::string userId;
        std::string displayName;
        std::int64_t trophiesAt = 0;
        std::map<std::string, std::string> parts;
    };
    struct BoardRow {
        std::string userId;
        std::string displayName;
        std::string country;
        std::int32_t trophies = 0;
        std::int64_t trophiesAt = 0;
    };
    struct SavedReply {
        int status = 0;
        std::string body;
    };
    struct Receipt {
        std::string userId;
        std::string dataHash;
    };

    explicit AccountStore(SqlConnection& db) : db_(db) {}

    std::optional<std::string> FindUserByDevice(const std::string& deviceHash);
    // The account's device is known by `deviceHash` from now on.
    void SetDeviceHash(const std::string& userId, const std::string& deviceHash);
    void CreateAccount(const std::string& userId, const std::string& deviceHash,
                       const std::string& displayName, std::int64_t now);
    // The account with the parts named in `parts` (empty: every part). In a writing transaction on
    // PostgreSQL the account's row stays locked until the transaction ends.
    std::optional<Row> Load(const std::string& userId, const std::vector<std::string>& parts = {});
    // The account's columns (the leaderboard's and the time of the change).
    void Save(const std::string& userId, const std::string& displayName, const std::string& country,
              std::int32_t trophies, bool initiated, std::int64_t trophiesAt, std::int64_t now);
    // Stores one part of the account's state, replacing what it held.
    void SavePart(const std::string& userId, const std::string& part, const std::string& json);
    void Delete(const std::string& userId);

    void AddSession(const std::string& tokenHash, const std::string& userId, std::int64_t expiresAt);
    std::optional<std::string> UserForToken(const std::string& tokenHash, std::int64_t now);
    void DeleteExpiredSessions(std::int64_t now);

    void AddLedger(const std::string& userId, const std::string& currency, std::int64_t delta,
                   std::int64_t balance, const std::string& reason, const std::string& requestKey,
                   std::int64_t now);

    std::optional<Receipt> FindReceipt(const std::string& orderId);
    void AddReceipt(const std::string& orderId, const std::string& dataHash, const std::string& userId,
                    const std::string& productId, std::int64_t now);

    // The reply given when this account was paid for this battle.
    std::optional<std::string> FindBattlePayment(const std::string& battleId, const std::string& userId);
    void SaveBattlePayment(const std::string& battleId, const std::string& userId, int rank,
                           const std::string& body, std::int64_t now);
    std::optional<SavedReply> FindReply(const std::string& userId, const std::string& requestKey);
    void SaveReply(const std::string& userId, const std::string& requestKey, int status,
                   const std::string& body, std::int64_t now);

    // Counts one request for `key` in clock minute `minute` and returns the count of that minute.
    std::int64_t CountRequest(const std::string& key, std::int64_t minute);
    void DeleteRequestCountsBefore(std::int64_t minute);

    // Created accounts by trophies (then by who got there first); country "" means everyone.
    std::vector<BoardRow> Leaderboard(const std::string& country, int limit);

private:
    SqlConnection& db_;
};

}  // namespace kestrel::backend
