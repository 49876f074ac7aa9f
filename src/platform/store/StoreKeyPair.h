#pragma once
// The store's Ed25519 signing key, kept in the user's data folder: "store_key" (the secret
// key in base64, owner-only) and "store_key.pub" (the public key in base64, for the
// backend's --store-public-key-file). Made on first use; no key is built in.
#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace kestrel {

class StoreKeyPair {
public:
    static constexpr const char* kSecretFile = "store_key";
    static constexpr const char* kPublicFile = "store_key.pub";

    // The pair kept in `folder`, made when missing; nothing (and an error in the log) when it
    // can be neither read nor made. A secret file readable by others is narrowed to 0600.
    static std::optional<StoreKeyPair> LoadOrCreate(const std::filesystem::path& folder);

    StoreKeyPair(const StoreKeyPair&) = default;
    StoreKeyPair& operator=(const StoreKeyPair&) = default;
    ~StoreKeyPair();

    std::string PublicKeyBase64() const;
    // Ed25519 signature of `data`, in standard base64.
    std::string SignBase64(const std::string& data) const;

private:
    StoreKeyPair() = default;
    std::array<unsigned char, 64> secret_{};
    std::array<unsigned char, 32> public_{};
};

}  // namespace kestrel
