#pragma once
// The backend's word that a client is signed in as an account: given at sign-in, shown to the
// relay when the client joins a room. The text is base64(JSON payload) "." base64(signature);
// the payload names the account and when the ticket stops being good (Unix seconds).
#include "server/trust/SigningKey.h"
#include "server/trust/TrustedKeys.h"

#include <cstdint>
#include <string>

namespace kestrel::trust {

struct JoinTicket {
    static constexpr const char* kContext = "kestrel join ticket v1\n";
    static constexpr std::size_t kMaxLength = 512;

    enum class Verdict { Ok, Missing, Malformed, Forged, Expired };
    struct Check {
        Verdict verdict = Verdict::Missing;
        std::string account;
        std::int64_t expiresAt = 0;
        bool ok() const { return verdict == Verdict::Ok; }
        // What the refused client is told.
        std::string Explain() const;
    };

    static std::string Issue(const SigningKey& key, const std::string& account, std::int64_t nowSeconds,
                             std::int64_t ttlSeconds);
    // Forged covers a ticket signed by a key that is not trusted (another backend's).
    static Check Verify(const TrustedKeys& keys, const std::string& ticket, std::int64_t nowSeconds);
};

}  // namespace kestrel::trust
