#pragma once
// The Ed25519 public keys whose signatures a server accepts.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::trust {

class TrustedKeys {
public:
    // Adds a 32-byte key in base64; false (nothing added) when it is not one.
    bool Add(std::string_view publicKeyBase64);
    // Adds each key of a comma- or whitespace-separated list; throws std::invalid_argument
    // naming the bad entry.
    void AddList(std::string_view list);
    // Adds every key in a file (one per line, "#" starts a comment); throws std::runtime_error.
    void AddFile(const std::filesystem::path& file);

    bool empty() const { return keys_.empty(); }
    std::size_t size() const { return keys_.size(); }
    // Whether `signatureBase64` is a signature of `context` + `data` by one of the keys.
    bool Verify(std::string_view context, std::string_view data, std::string_view signatureBase64) const;

private:
    std::vector<std::array<unsigned char, 32>> keys_;
};

}  // namespace kestrel::trust
