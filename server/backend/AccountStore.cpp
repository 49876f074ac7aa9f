/*
 * Runs the SQL for accounts, sessions, the ledger, receipts, battle payments, saved replies,
 * request counts and the leaderboard, binding the caller's values to prepared statements. Nothing
 * here begins or commits, so a group of calls is atomic only through the transaction the caller
 * has open. Lookups give an empty optional when no row matches. The inserts of receipts, payments
 * and replies have no conflict clause, so the caller looks first and inserts in the same
 * transaction. An account is one row of columns that can be sorted and filtered, plus one row of
 * JSON text for each stored part.
 */
#include "server/backend/AccountStore.h"

namespace kestrel::backend {

std::optional<std::string> AccountStore::FindUserByDevice(const std::string& deviceHash) {
    auto& q = db_.Prepare("SELECT user_id FROM accounts WHERE device_hash = ?");
    q.Bind(1, deviceHash);
    if (!q.Step()) return std::nullopt;
    return q.ColumnText(0);
}

// Overwrites the former hash, so FindUserByDevice finds the account by the new one alone. An
// unknown user changes no row and raises no error.
void AccountStore::SetDeviceHash(const std::string& userId, const std::string& deviceHash) {
    auto& q = db_.Prepare("UPDATE accounts SET device_hash = ? WHERE user_id = ?");
    q.Bind(1, deviceHash).Bind(2, userId);
    q.Step();
}

// Country, trophies and the initiated flag are not set here; Save fills them, so a new account
// needs a Save in the same transaction. Both times start as `now`.
void AccountStore::CreateAccount(const std::string& userId, const std::string& deviceHash,
                                 const std::string& displayName, std::int64_t now) {
    auto& q = db_.Prepare(
        "INSERT INTO accounts (user_id, device_hash, display_name, created_at, updated_at) VALUES (?, ?, ?, "
        "?, "
        "?)");
    q.Bind(1, userId).Bind(2, deviceHash).Bind(3, displayName).Bind(4, now).Bind(5, now);
    q.Step();
}

// The account row is read before its parts, because the lock is taken on that row and what is read
// after it can no longer be changed by another locked request. An unknown user gives nullopt,
// while an account with no stored parts gives a Row with an empty map.
std::optional<AccountStore::Row> AccountStore::Load(const std::string& userId,
                                                    const std::vector<std::string>& parts) {
    // Where rows are locked (PostgreSQL), the account stays locked until the transaction ends, so
    // two processes changing one account apply their requests one after the other.
    auto& q = db_.Prepare(
        db_.LocksRowsOnRead()
            ? "SELECT user_id, display_name, trophies_at FROM accounts WHERE user_id = ? FOR UPDATE"
            : "SELECT user_id, display_name, trophies_at FROM accounts WHERE user_id = ?");
    q.Bind(1, userId);
    if (!q.Step()) return std::nullopt;
    Row row{q.ColumnText(0), q.ColumnText(1), q.ColumnInt(2), {}};
    if (parts.empty()) {
        auto& all = db_.Prepare("SELECT part, data FROM account_parts WHERE user_id = ?");
        all.Bind(1, userId);
        while (all.Step()) row.parts.emplace(all.ColumnText(0), all.ColumnText(1));
        return row;
    }
    // One lookup for each named part. A missing part is left out of the map rather than entered as
    // an empty text, which would not parse as JSON.
    for (const std::string& part : parts) {
        auto& one = db_.Prepare("SELECT data FROM account_parts WHERE user_id = ? AND part = ?");
        one.Bind(1, userId).Bind(2, part);
        if (one.Step()) row.parts.emplace(part, one.ColumnText(0));
    }
    return row;
}

// Updates an existing row and never creates one: without CreateAccount before it, the statement
// matches nothing. `initiated` is stored as 1 or 0 because Leaderboard filters on initiated = 1.
void AccountStore::Save(const std::string& userId, const std::string& displayName, const std::string& country,
                        std::int32_t trophies, bool initiated, std::int64_t trophiesAt, std::int64_t now) {
    auto& q = db_.Prepare(
        "UPDATE accounts SET display_name = ?, country = ?, trophies = ?, initiated = ?, trophies_at = ?, "
        "updated_at = ? WHERE user_id = ?");
    q.Bind(1, displayName)
        .Bind(2, country)
        .Bind(3, std::int64_t{trophies})
        .Bind(4, std::int64_t{initiated ? 1 : 0});
    q.Bind(5, trophiesAt).Bind(6, now).Bind(7, userId);
    q.Step();
}

// First and later saves take the same path: on a conflict, `excluded` is the row this insert
// proposed, so its data replaces the old text.
void AccountStore::SavePart(const std::string& userId, const std::string& part, const std::string& json) {
    auto& q = db_.Prepare(
        "INSERT INTO account_parts (user_id, part, data) VALUES (?, ?, ?) ON CONFLICT (user_id, part) DO "
        "UPDATE SET data = excluded.data");
    q.Bind(1, userId).Bind(2, part).Bind(3, json);
    q.Step();
}

// The rows that belong to the account go first and the account row last, an order that also suits
// foreign keys pointing at accounts. With its sessions gone, a token of this account no longer
// finds a user. No statement here touches the ledger, receipts or battle payments.
void AccountStore::Delete(const std::string& userId) {
    db_.Prepare("DELETE FROM sessions WHERE user_id = ?").Bind(1, userId).Step();
    db_.Prepare("DELETE FROM requests WHERE user_id = ?").Bind(1, userId).Step();
    db_.Prepare("DELETE FROM account_parts WHERE user_id = ?").Bind(1, userId).Step();
    db_.Prepare("DELETE FROM accounts WHERE user_id = ?").Bind(1, userId).Step();
}

void AccountStore::AddSession(const std::string& tokenHash, const std::string& userId,
                              std::int64_t expiresAt) {
    db_.Prepare("INSERT INTO sessions (token_hash, user_id, expires_at) VALUES (?, ?, ?)")
        .Bind(1, tokenHash)
        .Bind(2, userId)
        .Bind(3, expiresAt)
        .Step();
}

// The expiry second itself is already too late: with expires_at 1000 a token works at 999 and not
// at 1000. DeleteExpiredSessions uses the matching <=, so it never removes a session this query
// would still accept.
std::optional<std::string> AccountStore::UserForToken(const std::string& tokenHash, std::int64_t now) {
    auto& q = db_.Prepare("SELECT user_id FROM sessions WHERE token_hash = ? AND expires_at > ?");
    q.Bind(1, tokenHash).Bind(2, now);
    if (!q.Step()) return std::nullopt;
    return q.ColumnText(0);
}

void AccountStore::DeleteExpiredSessions(std::int64_t now) {
    db_.Prepare("DELETE FROM sessions WHERE expires_at <= ?").Bind(1, now).Step();
}

// `delta` is signed and `balance` is the amount after the change: going from 100 to 70 coins is
// stored as -30 and 70.
void AccountStore::AddLedger(const std::string& userId, const std::string& currency, std::int64_t delta,
                             std::int64_t balance, const std::string& reason, const std::string& requestKey,
                             std::int64_t now) {
    auto& q = db_.Prepare(
        "INSERT INTO ledger (user_id, currency, delta, balance, reason, request_key, at) VALUES (?, ?, ?, ?, "
        "?, ?, ?)");
    q.Bind(1, userId)
        .Bind(2, currency)
        .Bind(3, delta)
        .Bind(4, balance)
        .Bind(5, reason)
        .Bind(6, requestKey)
        .Bind(7, now);
    q.Step();
}

// The search is by order alone, so a receipt used by another account is found too; the caller
// compares the userId.
std::optional<AccountStore::Receipt> AccountStore::FindReceipt(const std::string& orderId) {
    auto& q = db_.Prepare("SELECT user_id, data_hash FROM receipts WHERE order_id = ?");
    q.Bind(1, orderId);
    if (!q.Step()) return std::nullopt;
    return Receipt{q.ColumnText(0), q.ColumnText(1)};
}

void AccountStore::AddReceipt(const std::string& orderId, const std::string& dataHash,
                              const std::string& userId, const std::string& productId, std::int64_t now) {
    auto& q = db_.Prepare(
        "INSERT INTO receipts (order_id, data_hash, user_id, product_id, at) VALUES (?, ?, ?, ?, ?)");
    q.Bind(1, orderId).Bind(2, dataHash).Bind(3, userId).Bind(4, productId).Bind(5, now);
    q.Step();
}

// Keyed by battle and account together, since several accounts can each be paid for one battle.
std::optional<std::string> AccountStore::FindBattlePayment(const std::string& battleId,
                                                           const std::string& userId) {
    auto& q = db_.Prepare("SELECT body FROM battle_payments WHERE battle_id = ? AND user_id = ?");
    q.Bind(1, battleId).Bind(2, userId);
    if (!q.Step()) return std::nullopt;
    return q.ColumnText(0);
}

void AccountStore::SaveBattlePayment(const std::string& battleId, const std::string& userId, int rank,
                                     const std::string& body, std::int64_t now) {
    auto& q = db_.Prepare(
        "INSERT INTO battle_payments (battle_id, user_id, rank, body, at) VALUES (?, ?, ?, ?, ?)");
    q.Bind(1, battleId).Bind(2, userId).Bind(3, std::int64_t{rank}).Bind(4, body).Bind(5, now);
    q.Step();
}

// The key counts within one account, so two accounts that send the same key never receive each
// other's reply.
std::optional<AccountStore::SavedReply> AccountStore::FindReply(const std::string& userId,
                                                                const std::string& requestKey) {
    auto& q = db_.Prepare("SELECT status, body FROM requests WHERE user_id = ? AND request_key = ?");
    q.Bind(1, userId).Bind(2, requestKey);
    if (!q.Step()) return std::nullopt;
    return SavedReply{static_cast<int>(q.ColumnInt(0)), q.ColumnText(1)};
}

void AccountStore::SaveReply(const std::string& userId, const std::string& requestKey, int status,
                             const std::string& body, std::int64_t now) {
    auto& q =
        db_.Prepare("INSERT INTO requests (user_id, request_key, status, body, at) VALUES (?, ?, ?, ?, ?)");
    q.Bind(1, userId).Bind(2, requestKey).Bind(3, std::int64_t{status}).Bind(4, body).Bind(5, now);
    q.Step();
}

// Keeps one row per key and counts in a single statement, so concurrent callers cannot both read
// the same old count. Three calls in minute 10 return 1, 2 and 3, and the first in minute 11
// returns 1 again. Both assignments read the row as it was before the update, so setting the
// minute does not disturb the comparison.
std::int64_t AccountStore::CountRequest(const std::string& key, std::int64_t minute) {
    auto& q = db_.Prepare(
        "INSERT INTO rate_limits (key, minute, count) VALUES (?, ?, 1) ON CONFLICT (key) DO UPDATE SET count "
        "= "
        "CASE WHEN rate_limits.minute = excluded.minute THEN rate_limits.count + 1 ELSE 1 END, minute = "
        "excluded.minute RETURNING count");
    q.Bind(1, key).Bind(2, minute);
    if (!q.Step()) return 0;
    std::int64_t count = q.ColumnInt(0);
    // Stepping on to the end leaves no half-read statement on the connection. The count is taken
    // before this, while the statement still stands on its row.
    while (q.Step()) {
    }
    return count;
}

// A row of an earlier minute would restart at 1 on its next use, so removing it changes no count
// as long as `minute` is not later than the current one.
void AccountStore::DeleteRequestCountsBefore(std::int64_t minute) {
    db_.Prepare("DELETE FROM rate_limits WHERE minute < ?").Bind(1, minute).Step();
}

// The user id as last sort key makes the order total, so equal rows do not swap places between
// calls. With 500 trophies each, an account that got there at time 10 stands before one that got
// there at 20.
std::vector<AccountStore::BoardRow> AccountStore::Leaderboard(const std::string& country, int limit) {
    SqlStatement& q =
        country.empty()
            ? db_.Prepare(
                  "SELECT user_id, display_name, country, trophies, trophies_at FROM accounts WHERE "
                  "initiated = 1 "
                  "ORDER BY trophies DESC, trophies_at ASC, user_id ASC LIMIT ?")
            : db_.Prepare(
                  "SELECT user_id, display_name, country, trophies, trophies_at FROM accounts WHERE country "
                  "= ? "
                  "AND initiated = 1 ORDER BY trophies DESC, trophies_at ASC, user_id ASC LIMIT ?");
    // The limit is placeholder 1 without a country and placeholder 2 with one.
    int i = 1;
    if (!country.empty()) q.Bind(i++, country);
    q.Bind(i, std::int64_t{limit});
    std::vector<BoardRow> rows;
    while (q.Step())
        rows.push_back(BoardRow{q.ColumnText(0), q.ColumnText(1), q.ColumnText(2),
                                static_cast<std::int32_t>(q.ColumnInt(3)), q.ColumnInt(4)});
    return rows;
}

}  // namespace kestrel::backend
