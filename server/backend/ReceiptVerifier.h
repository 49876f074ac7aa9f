#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace kestrel::backend {

// Checks store receipts: `signedData` (JSON text) signed with Ed25519 by the store; the signature
// travels as standard base64. The store's public key is a setting, never built in.
class ReceiptVerifier {
public:
    struct Purchase {
        std::string orderId;
        std::string productId;
        std::string accountId;  // the account the purchase was made for
        std::int64_t purchaseTime = 0;
    };

    // `publicKeyBase64` is the 32-byte key in base64; throws std::invalid_argument when it is not one.
    explicit ReceiptVerifier(const std::string& publicKeyBase64);

    // The purchase, when the signature is the store's and the data names order, product and account.
    std::optional<Purchase> Verify(const std::string& signedData, const std::string& signatureBase64) const;

private:
    unsigned char key_[32];
};

}  // namespace kestrel::backend
