/*
 * Sells gem packs through LocalStore and has the backend verify each receipt before the purchase
 * is finished. Start registers the packs and starts the store; BuyProductID begins a purchase, the
 * store hands it to ProcessPurchase, and the backend's reply ends in OnVerified. The store's
 * pending list is the lasting record of what is paid but unfinished, while verifying_ holds just
 * the transactions now waiting for a reply. A purchase leaves the pending list through
 * ConfirmPendingPurchase, once the backend has credited it or refused it for good.
 */
#include "lobby/shop/IapPurchaser.h"

#include "gameserver/GSRequest.h"
#include "gameserver/GameServerMgr.h"
#include "gameserver/UIDataMgr.h"
#include "platform/backend/BackendReply.h"
#include "platform/base/Log.h"
#include "platform/core/World.h"
#include "platform/store/LocalStore.h"

#include <nlohmann/json.hpp>

namespace kestrel {

namespace {
// Looks the singleton up without creating it, and gives null when it is absent or already being
// destroyed.
template <class T>
T* Registered(World& world) {
    Component* c = world.SingletonSlot(typeid(T)).get();
    return c && !c->destroying() ? static_cast<T*>(c) : nullptr;
}

// Refusals that no later attempt can change: the purchase is finished without credit.
bool RefusedForGood(const BackendReply& reply) {
    // Other failures, such as 429 or a 500, are not final and leave the purchase pending. A 409
    // with RECEIPT_USED is handled before this is asked.
    const int status = reply.httpStatus;
    return status == 400 || status == 403;
}
}  // namespace

// Prices are in minor units of the currency: 499 with "USD" is 4.99 dollars.
std::vector<IapItemConfigs> IapPurchaser::DefaultItems() {
    return {{IapProductId::gem_34, "kestrel.gem_34", 99, "USD"},
            {IapProductId::gem_200, "kestrel.gem_200", 499, "USD"},
            {IapProductId::gem_1000, "kestrel.gem_1000", 1999, "USD"},
            {IapProductId::gem_2600, "kestrel.gem_2600", 4999, "USD"}};
}

// The receipt is JSON inside JSON: "Payload" is a string that holds a second document, so it is
// parsed twice.
GooglePurchaseData GooglePurchaseData::FromReceipt(const std::string& receipt) {
    try {
        nlohmann::json outer = nlohmann::json::parse(receipt);
        // A missing key or a value of the wrong type throws just as broken JSON does, so the one
        // handler below covers each of these cases and returns two empty texts.
        nlohmann::json payload = nlohmann::json::parse(outer.at("Payload").get<std::string>());
        return {payload.at("json").get<std::string>(), payload.at("signature").get<std::string>()};
    } catch (const std::exception&) {
        Log::Error("Could not parse receipt: {0}", receipt);
        return {};
    }
}

// Only the component that is the singleton instance is kept across scene loads.
void IapPurchaser::Initiate() {
    if (IsInstance()) world().scenes().DontDestroyOnLoad(gameObject());
}

void IapPurchaser::Start() {
    if (!IsInitialized()) InitializePurchasing();
}

LocalStore* IapPurchaser::Store() const {
    return world().GetSystem<LocalStore>();
}

// The products are registered before Initialize. Success is reported later through OnInitialized,
// so returning from here does not mean the store is ready.
void IapPurchaser::InitializePurchasing() {
    LocalStore* store = Store();
    if (!store) {
        Log::Error("OnInitializeFailed InitializationFailureReason:{0}",
                   ToString(InitializationFailureReason::PurchasingUnavailable));
        return;
    }
    // The shop's gem packs, and nothing else.
    for (const IapItemConfigs& item : itemConfigs)
        store->RegisterProduct({item.product, ProductType::Consumable, item.priceMinor, item.currencyCode,
                                std::string(ToString(item.productId)), true});
    // The callbacks hold a Ref because the store is a world system and may call after this
    // component is gone.
    Ref<IapPurchaser> self(this);
    store->Initialize(StoreListener{[self] {
                                        if (self) self->OnInitialized();
                                    },
                                    [self](InitializationFailureReason reason) {
                                        if (self) self->OnInitializeFailed(reason);
                                    },
                                    [self](const StorePurchase& purchase) {
                                        // Gone (the world is closing): the purchase stays with the store for
                                        // the next start.
                                        return self ? self->ProcessPurchase(purchase)
                                                    : PurchaseProcessingResult::Pending;
                                    },
                                    [self](const std::string& productId, PurchaseFailureReason reason) {
                                        if (self) self->OnPurchaseFailed(productId, reason);
                                    }});
}

// Needs both the success callback and the store's own state. It is false without a store, so
// callers may use the store pointer once this is true.
bool IapPurchaser::IsInitialized() const {
    const LocalStore* store = Store();
    return storeReady_ && store && store->initialized();
}

void IapPurchaser::OnInitialized() {
    Log::Info("OnInitialized: PASS");
    storeReady_ = true;
}

void IapPurchaser::OnInitializeFailed(InitializationFailureReason reason) {
    Log::Error("OnInitializeFailed InitializationFailureReason:{0}", ToString(reason));
}

// An id that is not in itemConfigs does nothing, and the result of BuyProductID is dropped.
void IapPurchaser::Purchase(IapProductId productId) {
    for (const IapItemConfigs& item : itemConfigs)
        if (item.productId == productId) BuyProductID(item.product);
}

// True means the purchase was started, not paid. The outcome comes later through ProcessPurchase
// or OnPurchaseFailed.
bool IapPurchaser::BuyProductID(const std::string& productId) {
    LocalStore* store = Store();
    if (!IsInitialized()) {
        Log::Warning("BuyProductID FAIL. Not initialized.");
        return false;
    }
    const StoreProduct* product = store->GetProduct(productId);
    if (!product || !product->availableToPurchase()) {
        Log::Warning(
            "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for "
            "purchase");
        return false;
    }
    // A session is required before any money is spent: its user id goes with the purchase, and
    // ProcessPurchase needs it to have the receipt verified.
    GameServerMgr* session = Registered<GameServerMgr>(world());
    if (!session || !session->IsAuthenticate()) {
        Log::Warning("BuyProductID: FAIL. Not signed in.");
        return false;
    }
    // An earlier purchase the backend could not be asked about is finished first: the store
    // takes one purchase at a time, and that one is paid for already.
    if (RetryPending() > 0) {
        Log::Warning("BuyProductID: an earlier purchase is completed first; '{0}' is not bought", productId);
        // This refusal also raises the event, unlike the ones above, which only log and return
        // false.
        OnPurchaseEnded.Invoke(productId);
        return false;
    }
    Log::Info("Purchasing product asychronously: '{0}'", productId);
    store->InitiatePurchase(productId, session->localUserId);
    return true;
}

int IapPurchaser::RetryPending() {
    LocalStore* store = Store();
    if (!store) return 0;
    int sent = 0;
    // Walks a copy, because a reply handled during the loop may confirm a purchase and change the
    // store's list. Transactions already waiting for a reply are skipped: with three pending and
    // one of them in verifying_, the result is 2.
    for (const StorePurchase& earlier : std::vector<StorePurchase>(store->pendingPurchases()))
        if (!verifying_.count(earlier.transactionId)) {
            ProcessPurchase(earlier);
            ++sent;
        }
    return sent;
}

std::size_t IapPurchaser::unfinished() const {
    const LocalStore* store = Store();
    return store ? store->pendingPurchases().size() : 0;
}

// The text comes from the store's product, not from priceMinor, so it is the store's localized
// form.
std::string IapPurchaser::GetPurchasePrice(IapProductId productId) const {
    const LocalStore* store = Store();
    if (!store || !IsInitialized()) return "0";
    for (const IapItemConfigs& item : itemConfigs) {
        if (item.productId != productId) continue;
        const StoreProduct* product = store->GetProduct(item.product);
        return product ? product->localizedPriceString : "0";
    }
    return "0";
}

void IapPurchaser::RestorePurchases() {
    if (!IsInitialized()) {
        Log::Warning("RestorePurchases FAIL. Not initialized.");
        return;
    }
    Log::Warning("RestorePurchases FAIL. Not supported on this platform. Current = LocalStore");
}

// The return value tells the store whether it may forget the purchase. Pending keeps it until
// ConfirmPendingPurchase.
PurchaseProcessingResult IapPurchaser::ProcessPurchase(const StorePurchase& purchase) {
    // Without a receipt there is nothing to verify.
    if (purchase.receipt.empty()) return PurchaseProcessingResult::Complete;
    // Stops the same receipt being sent twice when the store or RetryPending offers it again
    // before the reply.
    if (verifying_.count(purchase.transactionId)) return PurchaseProcessingResult::Pending;
    const GooglePurchaseData data = GooglePurchaseData::FromReceipt(purchase.receipt);
    IBackendClient* client = GSRequest::Client(world());
    GameServerMgr* session = Registered<GameServerMgr>(world());
    if (!client || !session || !session->IsAuthenticate()) {
        // Kept with the store; offered again at the next start.
        Log::Warning("Purchase {0} kept for later: not signed in", purchase.transactionId);
        return PurchaseProcessingResult::Pending;
    }
    // Entered before the request goes out, so that even an immediate reply finds the id to erase.
    verifying_.insert(purchase.transactionId);
    Ref<IapPurchaser> self(this);
    // The signature comes first and the signed data second. Both are strings, so the compiler
    // would not notice a swap. The purchase is captured by value because the reply may come after
    // the caller's object is gone.
    client->VerifyPurchase(data.inAppDataSignature, data.inAppPurchaseData,
                           [self, purchase](const BackendReply& reply) {
                               if (self) self->OnVerified(purchase, reply);
                           });
    // Finished only once the backend has answered.
    return PurchaseProcessingResult::Pending;
}

// Ends in one of three ways: credited now or earlier, refused for good, or left pending for
// another attempt.
void IapPurchaser::OnVerified(const StorePurchase& purchase, const BackendReply& reply) {
    // Erased whatever the answer, otherwise RetryPending would skip a purchase that is still
    // pending.
    verifying_.erase(purchase.transactionId);
    LocalStore* store = Store();
    // Empty when "gem" is missing or not an integer, so a malformed reply cannot put a false
    // balance on show.
    auto balance = [&]() -> std::optional<std::int64_t> {
        auto it = reply.body.find("gem");
        if (it == reply.body.end() || !it->is_number_integer()) return std::nullopt;
        return it->get<std::int64_t>();
    };
    const bool credited = !reply.HasErrors();
    // The backend credited this receipt but the earlier answer was lost. It is finished like a
    // fresh success and only counted differently.
    const bool creditedBefore =
        reply.httpStatus == 409 && reply.errors.value("code", std::string()) == "RECEIPT_USED";
    if (credited || creditedBefore) {
        if (credited) {
            Log::Info("Successful purchase");
            ++tally_.credited;
        } else {
            Log::Info("Purchase {0} was credited before", purchase.transactionId);
            ++tally_.creditedBefore;
        }
        // Confirmed before the listeners run, so one that buys again at once does not find this
        // purchase still pending.
        if (store) store->ConfirmPendingPurchase(purchase.productId);
        // The reply carries the whole balance, not the gain: 120 gems plus a pack of 200 arrives
        // as 320. Applying it again for a repeated receipt therefore adds nothing.
        std::optional<std::int64_t> gem = balance();
        if (gem) {
            if (UIDataMgr* mirror = Registered<UIDataMgr>(world())) mirror->ApplyGemBalance(*gem);
            OnCredited.Invoke(purchase.productId, *gem);
        } else {
            Log::Error("Purchase answer without a balance: {0}", reply.JSONString());
        }
        return;
    }
    Log::Error("Purchase error: {0}", reply.ErrorsJSONString());
    if (RefusedForGood(reply)) {
        ++tally_.refused;
        // Confirmed although nothing was credited; left pending, it would be sent again and hold
        // up later purchases.
        if (store) store->ConfirmPendingPurchase(purchase.productId);
        OnPurchaseEnded.Invoke(purchase.productId);
    }
    // Anything else (no answer, a server error, too many requests): pending until the next start.
}

// The failure comes from the store itself, so neither verifying_ nor the tally changes.
void IapPurchaser::OnPurchaseFailed(const std::string& productId, PurchaseFailureReason reason) {
    Log::Warning("OnPurchaseFailed: FAIL. Product: '{0}', PurchaseFailureReason: {1}", productId,
                 ToString(reason));
    OnPurchaseEnded.Invoke(productId);
}

}  // namespace kestrel
