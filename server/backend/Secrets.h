#pragma once
#include <filesystem>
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
    // The same keyed with `key` (kKeyBytes bytes): without the key nobody can tell which device
    // id a stored hash belongs to, not even by trying every id.
    static std::string KeyedHash(std::string_view key, std::string_view purpose, std::string_view text);

    static constexpr std::size_t kKeyBytes = 32;
    // A key file: kKeyBytes bytes as hex digits (one line). Read throws a one-line reason.
    static std::string ReadKeyFile(const std::filesystem::path& file);
    // Writes a new random key file, mode 0600; refuses to replace an existing file.
    static void WriteNewKeyFile(const std::filesystem::path& file);
    // Reads the file, or makes it first when it does not exist.
    static std::string LoadOrCreateKeyFile(const std::filesystem::path& file);
    // Constant-time comparison of two texts of equal length.
    static bool Equal(std::string_view a, std::string_view b);
};

}  // namespace kestrel::backend
