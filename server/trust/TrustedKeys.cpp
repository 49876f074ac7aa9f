/*
 * Collects public keys and checks detached Ed25519 signatures against them with libsodium. Text
 * flows from AddFile through AddList to Add, each stage cutting out a smaller piece, and Decode
 * turns base64 into bytes for keys and signatures alike. Keys are stored as soon as they decode,
 * so those ahead of a bad entry stay in the list when AddList or AddFile throws.
 */
#include "server/trust/TrustedKeys.h"

#include <sodium.h>

#include <fstream>
#include <stdexcept>

namespace kestrel::trust {

namespace {
bool Decode(std::string_view text, std::vector<unsigned char>& out, std::size_t expected) {
    // The 8 spare bytes let slightly overlong input decode in full and then fail the size check: a
    // 33-byte value gives size 33, not 32. Input that does not fit even here is reported as a
    // failure by libsodium.
    out.assign(expected + 8, 0);
    std::size_t size = 0;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \r\n\t", &size, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        size != expected)
        return false;
    out.resize(size);
    return true;
}
}  // namespace

bool TrustedKeys::Add(std::string_view publicKeyBase64) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
    std::vector<unsigned char> bytes;
    if (!Decode(publicKeyBase64, bytes, crypto_sign_PUBLICKEYBYTES)) return false;
    std::array<unsigned char, 32> key;
    std::copy(bytes.begin(), bytes.end(), key.begin());
    for (const auto& k : keys_)
        if (k == key) return true;
    keys_.push_back(key);
    return true;
}

void TrustedKeys::AddList(std::string_view list) {
    std::size_t at = 0;
    while (at < list.size()) {
        const std::size_t end = list.find_first_of(", \t\r\n", at);
        const std::string_view entry = list.substr(at, end == std::string_view::npos ? list.npos : end - at);
        if (!entry.empty() && !Add(entry))
            throw std::invalid_argument("not a 32-byte public key in base64: " + std::string(entry));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
}

void TrustedKeys::AddFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read the key file " + file.string());
    std::string line;
    while (std::getline(in, line)) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        try {
            AddList(line);
        } catch (const std::invalid_argument& e) {
            // invalid_argument is a logic_error, so rethrowing it as runtime_error lets a caller
            // catch an unreadable file and a bad entry alike.
            throw std::runtime_error(file.string() + ": " + e.what());
        }
    }
}

bool TrustedKeys::Verify(std::string_view context, std::string_view data,
                         std::string_view signatureBase64) const {
    std::vector<unsigned char> signature;
    // Only Add fills keys_, and it starts libsodium first, so a non-empty list also means that the
    // library is ready here.
    if (keys_.empty() || !Decode(signatureBase64, signature, crypto_sign_BYTES)) return false;
    std::string message;
    message.reserve(context.size() + data.size());
    message.append(context).append(data);
    for (const auto& key : keys_) {
        if (crypto_sign_verify_detached(signature.data(),
                                        reinterpret_cast<const unsigned char*>(message.data()),
                                        message.size(), key.data()) == 0)
            return true;
    }
    return false;
}

}  // namespace kestrel::trust
