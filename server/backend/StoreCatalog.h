#pragma once
#include "platform/base/Json.h"

#include <string>
#include <vector>

namespace kestrel::backend {

// Store products (content/server/store.json): the store's product id, the virtual-goods short code
// and the gem pack (by IapProductId) whose gems it credits.
struct StoreCatalog {
    struct Product {
        std::string productId;
        std::string shortCode;
        int iapProductId = 0;
    };
    std::vector<Product> products;

    const Product* Find(const std::string& productId) const;
};
KESTREL_RECORD(StoreCatalog::Product, productId, shortCode, iapProductId)
KESTREL_RECORD(StoreCatalog, products)

}  // namespace kestrel::backend
