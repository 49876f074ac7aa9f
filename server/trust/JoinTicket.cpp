/*
 * Issues and checks join tickets. Issue encodes a JSON payload as base64 and signs the encoded
 * text; Verify splits at the dot, checks the signature over that same text, and decodes the
 * payload only once it holds. The verdict starts as Missing and moves on as checks pass, so an
 * early return carries the right refusal for Explain to put into words.
 */
#include "server/trust/JoinTicket.h"

#include <sodium.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace kestrel::trust {

namespace {
std::string Base64(std::string_view bytes) {
    // The length macro counts the terminating NUL, which is popped below: 3 bytes need 5
    // characters here and leave 4.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();
    return out;
}

bool FromBase64(std::string_view text, std::string& out) {
    // Decoding never yields more bytes than there are characters, so the text's size is room
    // enough.
    std::vector<unsigned char> bytes(text.size());
    std::size_t size = 0;
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &size, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return false;
    out.assign(reinterpret_cast<const char*>(bytes.data()), size);
    return true;
}
}  // namespace

std::string JoinTicket::Check::Explain() const {
    switch (verdict) {
        case Verdict::Ok:
            return "ticket accepted";
        case Verdict::Missing:
            return "this relay admits only signed-in players: the join carries no ticket";
        case Verdict::Malformed:
            return "the join ticket cannot be read";
        case Verdict::Forged:
            return "the join ticket is not signed by a backend this relay trusts";
        case Verdict::Expired:
            return "the join ticket has expired: sign in again";
    }
    return "the join ticket is refused";
}

std::string JoinTicket::Issue(const SigningKey& key, const std::string& account, std::int64_t now,
                              std::int64_t ttlSeconds) {
    const std::string payload =
        nlohmann::json{{"account", account}, {"issuedAt", now}, {"expiresAt", now + ttlSeconds}}.dump();
    const std::string encoded = Base64(payload);
    // Standard base64 has no dot, so the first one in a ticket is where the signature starts.
    return encoded + "." + key.Sign(kContext, encoded);
}

JoinTicket::Check JoinTicket::Verify(const TrustedKeys& keys, const std::string& ticket, std::int64_t now) {
    Check check;
    if (ticket.empty()) return check;
    check.verdict = Verdict::Malformed;
    const auto dot = ticket.find('.');
    if (ticket.size() > kMaxLength || dot == std::string::npos) return check;
    const std::string encoded = ticket.substr(0, dot);
    if (!keys.Verify(kContext, encoded, std::string_view(ticket).substr(dot + 1))) {
        check.verdict = Verdict::Forged;
        return check;
    }
    std::string payload;
    // From here on the signature is good, but an unreadable payload or an empty account still
    // returns Malformed.
    if (!FromBase64(encoded, payload)) return check;
    const nlohmann::json j = nlohmann::json::parse(payload, nullptr, false);
    if (!j.is_object() || !j.contains("account") || !j["account"].is_string() || !j.contains("expiresAt") ||
        !j["expiresAt"].is_number_integer())
        return check;
    check.account = j["account"].get<std::string>();
    check.expiresAt = j["expiresAt"].get<std::int64_t>();
    if (check.account.empty()) return check;
    // The expiry second itself is too late: issued at 1000 for 60 seconds, a ticket passes at 1059
    // and is Expired at 1060. Account and expiry are filled in either way.
    check.verdict = now >= check.expiresAt ? Verdict::Expired : Verdict::Ok;
    return check;
}

}  // namespace kestrel::trust
