#pragma once
// An Ed25519 signing key. Keys are settings, never built in: a key file holds the 32-byte seed
// as base64 on one line and is written readable by its owner only.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kestrel::trust {

class SigningKey {
public:
    // A fresh random key.
    static SigningKey Generate();
    // From a 32-byte seed in base64; throws std::invalid_argument when it is not one.
    static SigningKey FromSeedBase64(std::string_view seedBase64);
    // Reads a key file; throws std::runtime_error naming the file when it cannot.
    static SigningKey Load(const std::filesystem::path& file);
    // Reads the key file, or makes a new key and writes it (mode 0600) when there is none.
    static SigningKey LoadOrCreate(const std::filesystem::path& file);
    // Stores the key in `file`, readable by its owner only, through a temporary file renamed
    // over it; false when that fails.
    bool Save(const std::filesystem::path& file) const;

    std::string PublicKeyBase64() const;
    // Standard base64 of the detached signature of `context` + `data`: the context keeps
    // a signature made for one kind of document from passing for another.
    std::string Sign(std::string_view context, std::string_view data) const;

private:
    SigningKey() = default;
    unsigned char secret_[64] = {};
    unsigned char public_[32] = {};
    unsigned char seed_[32] = {};
};

}  // namespace kestrel::trust
