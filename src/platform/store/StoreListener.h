#pragma once
#include "platform/store/StorePurchase.h"
#include "platform/store/StoreReasons.h"

#include <functional>
#include <string>

namespace kestrel {

// The game's side of the store. Each runs on the thread that polls the store (the main loop).
struct StoreListener {
    std::function<void()> onInitialized;
    std::function<void(InitializationFailureReason)> onInitializeFailed;
    // The game records the purchase; Complete ends it, Pending keeps it until ConfirmPendingPurchase.
    std::function<PurchaseProcessingResult(const StorePurchase&)> processPurchase;
    std::function<void(const std::string& productId, PurchaseFailureReason)> onPurchaseFailed;
};

}  // namespace kestrel
