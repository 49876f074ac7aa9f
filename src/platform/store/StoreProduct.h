#pragma once
#include <cstdint>
#include <string>

namespace kestrel {

enum class ProductType { Consumable, NonConsumable, Subscription };

// A product as registered with the store; the price is in the currency's minor unit (cents).
struct StoreProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
    std::int64_t priceMinor = 0;
    std::string currencyCode = "USD";
    std::string title;
    bool availableToPurchase = true;
};

// A product the store knows, with its price as the player reads it ("$1.99").
struct StoreProduct {
    StoreProductDefinition definition;
    std::string localizedPriceString;

    const std::string& id() const { return definition.id; }
    bool availableToPurchase() const { return definition.availableToPurchase; }
};

}  // namespace kestrel
