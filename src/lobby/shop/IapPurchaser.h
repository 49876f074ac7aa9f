#pragma once
// Real-money gem packs through the platform's store (LocalStore, a world system).
//
// Only the shop's four gem packs are registered. A paid purchase stays pending with the store
// until the backend has verified its receipt: the backend credits the gems and answers with
// the account's balance, which the mirror shows. A purchase the backend could not be asked
// about (no answer, a server error, not signed in yet) stays pending and the store offers it
// again at the next start; a receipt the backend already credited ("RECEIPT_USED") is finished
// with the balance it reports, so an answer lost on the way is never credited twice. A receipt
// the backend refuses for good (bad signature, unknown product, another account) is finished
// without credit and logged.
#include "foundation/IapProductId.h"
#include "foundation/SingletonComponent.h"
#include "platform/base/Event.h"
#include "platform/store/StorePurchase.h"
#include "platform/store/StoreReasons.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace kestrel {

class LocalStore;
struct BackendReply;

struct IapItemConfigs {
    IapProductId productId = IapProductId::none;
    std::string product;  // the store's product id
    std::int64_t priceMinor = 0;
    std::string currencyCode = "USD";
};

// The signed data and signature of a store receipt (its "Payload" JSON: "json", "signature").
struct GooglePurchaseData {
    std::string inAppPurchaseData;
    std::string inAppDataSignature;

    // Empty texts (and "Could not parse receipt: ..." in the log) when the receipt does not parse.
    static GooglePurchaseData FromReceipt(const std::string& receipt);
};

class IapPurchaser : public SingletonComponent<IapPurchaser> {
public:
    // The shop's gem packs and their store prices.
    std::vector<IapItemConfigs> itemConfigs = DefaultItems();
    static std::vector<IapItemConfigs> DefaultItems();

    // A purchase was credited: its store product id and the gem balance the backend reported.
    Event<const std::string&, std::int64_t> OnCredited;
    // A purchase ended without credit (the store failed it or the backend refused it for good).
    Event<const std::string&> OnPurchaseEnded;

    void Initiate() override;
    // Registers the packs and starts the store, unless it is ready.
    void Start() override;

    void InitializePurchasing();
    bool IsInitialized() const;
    void Purchase(IapProductId productId);
    // False (and the reason in the log) when nothing was started. A purchase still pending
    // from earlier in this run is sent to the backend again instead (and this one not made).
    bool BuyProductID(const std::string& productId);
    // The store's price text; "0" when the store is not ready or does not know the product.
    std::string GetPurchasePrice(IapProductId productId) const;
    // Sends every purchase the store still holds and the backend is not asked about yet (kept
    // from an earlier run, or one it could not be asked about); the number sent.
    int RetryPending();
    // Purchases paid and not finished: with the store and not confirmed yet.
    std::size_t unfinished() const;
    // The local store has nothing to restore for consumables; reported in the log.
    void RestorePurchases();

    // The store's callbacks.
    void OnInitialized();
    void OnInitializeFailed(InitializationFailureReason reason);
    PurchaseProcessingResult ProcessPurchase(const StorePurchase& purchase);
    void OnPurchaseFailed(const std::string& productId, PurchaseFailureReason reason);

    // How the purchases finished in this run ended: credited now, found credited already (an
    // answer lost before the store heard of it), refused for good.
    struct Tally {
        int credited = 0, creditedBefore = 0, refused = 0;
    };
    const Tally& tally() const { return tally_; }

    // Receipts sent to the backend and not answered yet.
    std::size_t verifying() const { return verifying_.size(); }

private:
    LocalStore* Store() const;
    void OnVerified(const StorePurchase& purchase, const BackendReply& reply);

    bool storeReady_ = false;
    Tally tally_;
    std::set<std::string> verifying_;  // transaction ids
};

}  // namespace kestrel
