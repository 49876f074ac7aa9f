#pragma once
// The relay's signed account of one battle: who played (account, actor number, hero) and the
// rank each was given. The sealed text is {"data": <record JSON as a text>, "signature":
// base64}; the signature covers the exact bytes of "data", so the record is read only after
// it checks.
#include "server/trust/SigningKey.h"
#include "server/trust/TrustedKeys.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::trust {

struct BattleRecord {
    static constexpr const char* kContext = "kestrel battle record v1\n";
    static constexpr std::size_t kMaxSealedLength = 8192;

    struct Player {
        std::string account;  // empty: the relay did not know it (no ticket)
        int actor = 0;
        int hero = 0;
        int rank = 0;  // 0: no rank the relay could accept
        bool operator==(const Player&) const = default;
    };

    std::string battleId;
    std::string room;
    std::int64_t startedAt = 0;  // Unix milliseconds
    std::int64_t endedAt = 0;    // when this record was signed
    bool final = false;          // the battle is over (else: the ranks given so far)
    std::vector<Player> players;

    const Player* ForAccount(const std::string& account) const;
    bool operator==(const BattleRecord&) const = default;

    std::string ToJson() const;
    static std::optional<BattleRecord> FromJson(const std::string& text);

    std::string Seal(const SigningKey& key) const;
    enum class Verdict { Ok, Malformed, Forged };
    // The record when the sealed text is well formed and signed by a trusted key.
    static std::optional<BattleRecord> Open(const TrustedKeys& keys, const std::string& sealed,
                                            Verdict& verdict);
};

}  // namespace kestrel::trust
