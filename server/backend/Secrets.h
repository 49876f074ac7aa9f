#pragma once
#include <string>
#include <string_view>

namespace kestrel::backend {

// Random session tokens and the one-way hashes under which tokens and device ids are stored.
class Secrets {
public:
    // Fails loudly when libsodium cannot start.
    static void Initialize();
    // 32 random bytes as 64 hex digits.
    static std::string NewToken();
    // A random account id ("u" + 24 hex digits).
    static std::string NewUserId();
    // BLAKE2b-256 of `purpose` + ":" + text, as hex; purposes keep token and device hashes apart.
    static std::string Hash(std::string_view purpose, std::string_view text);
    // Constant-time comparison of two texts of equal length.
    static bool Equal(std::string_view a, std::string_view b);
};

}  // namespace kestrel::backend
