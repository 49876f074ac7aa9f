#pragma once
// The store purchase service of this platform: a local store that takes no money and signs
// each receipt with its own key (StoreKeyPair), which the backend checks with the matching
// public key. Products are registered before Initialize. Every answer (initialised, a
// purchase, a failure, a restore) is queued and delivered by Poll, which the world runs at
// the start of each frame, never from inside the call that caused it.
//
// One purchase at a time: a second one while a purchase is queued or pending fails with
// ExistingPurchasePending. A non-consumable already owned fails with DuplicateTransaction.
//
// A paid purchase is written to "store_pending.json" in the data folder before the game is
// told of it, and leaves that file only when the game reports it Complete or confirms it: a
// run that ends in between (a crash, a killed process) finds it again at its next Initialize,
// which offers it to the game once more, as a real store does with unfinished transactions.
// The file is replaced whole: written to a temporary file, flushed to the disk (fsync), renamed
// over the old one and the folder synced, so a crash or power cut leaves the old or the new list.
#include "platform/core/IWorldSystem.h"
#include "platform/store/StoreKeyPair.h"
#include "platform/store/StoreListener.h"
#include "platform/store/StoreProduct.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrel {

struct LocalStoreOptions {
    // Where the key pair lives; the user's data folder when unset.
    std::optional<std::filesystem::path> dataFolder;
    // Unix seconds for the receipts; the system clock when unset.
    std::function<std::int64_t()> clock;
    // The player's confirmation of a payment; false cancels it (UserCancelled). Approves when unset.
    std::function<bool(const StoreProduct&)> confirmPayment;
};

class LocalStore : public IWorldSystem {
public:
    static constexpr const char* kPendingFile = "store_pending.json";

    explicit LocalStore(LocalStoreOptions options = {});

    // Adds or replaces a product; products registered after Initialize are known at once.
    void RegisterProduct(const StoreProductDefinition& definition);

    // Loads or makes the key pair; the answer reaches `listener` at the next Poll.
    void Initialize(StoreListener listener);
    bool initialized() const { return key_.has_value() && initialized_; }

    const StoreProduct* GetProduct(const std::string& productId) const;
    std::vector<StoreProduct> products() const;

    // Pays for a product on behalf of the backend account `accountId` (written into the receipt).
    void InitiatePurchase(const std::string& productId, const std::string& accountId);
    // Ends a purchase the game kept pending.
    void ConfirmPendingPurchase(const std::string& productId);
    const std::vector<StorePurchase>& pendingPurchases() const { return pending_; }

    // Two moments a crash test stops the process at (unset in the game, where nothing is
    // called): "pending-written" once a paid purchase is on disk and before the game hears of
    // it, "confirming" when the game confirms a purchase and before the record leaves the disk.
    std::function<void(const char* point, const StorePurchase& purchase)> checkpoint;

    // Delivers the purchases of the non-consumables and subscriptions owned again, then
    // `done(true)`; `done(false)` before Initialize.
    void RestoreTransactions(std::function<void(bool)> done);

    // The public key the backend must be given; empty before Initialize.
    std::string PublicKeyBase64() const;

    // Runs the queued answers.
    void Poll();
    void OnFrameStart(World&) override { Poll(); }

    // "$1.99", "¥120", "2.50 CHF": the price text of an amount in minor units.
    static std::string FormatPrice(std::int64_t priceMinor, const std::string& currencyCode);

private:
    StorePurchase MakePurchase(const StoreProduct& product, const std::string& accountId);
    // Queued for the next poll / told at once.
    void Fail(const std::string& productId, PurchaseFailureReason reason);
    void Report(const std::string& productId, PurchaseFailureReason reason);
    // The unfinished purchases on disk, read once; written after every change.
    void LoadPending();
    void SavePending() const;

    LocalStoreOptions options_;
    std::map<std::string, StoreProduct> products_;
    std::optional<StoreKeyPair> key_;
    std::optional<std::filesystem::path> folder_;
    bool pendingLoaded_ = false;
    bool initialized_ = false;
    StoreListener listener_;
    std::deque<std::function<void()>> answers_;
    std::vector<StorePurchase> pending_;
    bool purchaseQueued_ = false;
    std::map<std::string, StorePurchase> owned_;  // non-consumables and subscriptions
};

}  // namespace kestrel
