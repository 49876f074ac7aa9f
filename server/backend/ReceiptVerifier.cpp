/*
 * Turns a signed receipt into a Purchase or into nothing. The constructor decodes the public key
 * once into key_; Verify then checks the signature over the exact bytes received, and only after
 * that parses the same bytes as JSON. A receipt that fails a check yields nullopt, while a bad key
 * throws from the constructor.
 */
#include "server/backend/ReceiptVerifier.h"

#include "platform/base/Json.h"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace kestrel::backend {

namespace {
// `maxSize` is only the room given to the decoder, so callers compare the exact size themselves: a
// 33-byte key fits in 64 and is refused by its size.
bool DecodeBase64(const std::string& text, std::vector<unsigned char>& out, std::size_t maxSize) {
    out.resize(maxSize);
    std::size_t size = 0;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \r\n", &size, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return false;
    out.resize(size);
    return true;
}
}  // namespace

ReceiptVerifier::ReceiptVerifier(const std::string& publicKeyBase64) {
    std::vector<unsigned char> key;
    if (!DecodeBase64(publicKeyBase64, key, 64) || key.size() != crypto_sign_PUBLICKEYBYTES)
        throw std::invalid_argument("the store public key must be 32 bytes in base64");
    std::copy(key.begin(), key.end(), key_);
}

std::optional<ReceiptVerifier::Purchase> ReceiptVerifier::Verify(const std::string& signedData,
                                                                 const std::string& signatureBase64) const {
    std::vector<unsigned char> signature;
    if (!DecodeBase64(signatureBase64, signature, 128) || signature.size() != crypto_sign_BYTES) return std::nullopt;
    if (crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(signedData.data()),
                                    signedData.size(), key_) != 0)
        return std::nullopt;
    // With exceptions off, malformed text gives a discarded value, which is_object() refuses.
    nlohmann::json j = nlohmann::json::parse(signedData, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    Purchase p;
    auto text = [&](const char* name, std::string& out) {
        auto it = j.find(name);
        if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return false;
        out = it->get<std::string>();
        return true;
    };
    if (!text("orderId", p.orderId) || !text("productId", p.productId) || !text("accountId", p.accountId)) return std::nullopt;
    // Optional, unlike the three names above: when absent or not an integer, the time stays 0.
    if (auto it = j.find("purchaseTime"); it != j.end() && it->is_number_integer()) p.purchaseTime = it->get<std::int64_t>();
    return p;
}

}  // namespace kestrel::backend
