#pragma once
#include <string>

namespace kestrel {

// A completed payment. `receipt` is JSON text:
//   {"Store": "LocalStore", "TransactionID": ORDER, "Payload": TEXT}
// where TEXT is JSON {"json": SIGNED, "signature": BASE64}; SIGNED is the JSON text
// {"orderId", "productId", "accountId", "purchaseTime"} and BASE64 the store's Ed25519
// signature of exactly those bytes (what the backend's receipt check reads).
struct StorePurchase {
    std::string productId;
    std::string transactionId;
    std::string receipt;
};

}  // namespace kestrel
