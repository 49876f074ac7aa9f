/*
 * Takes LocalStore through the life of a purchase: start, payment, signed receipt, the game's
 * answer, confirmation and restore. Calls to the store only queue their result; the listener hears
 * of it at the next Poll, so the tests go call, poll, then look at the Recorder. The listener's
 * answer decides what follows: Complete ends a purchase, while Pending keeps it in a file in the
 * data folder and has it offered again. Opening another store on the same folder therefore plays
 * the part of the game's next run.
 */
#include "platform/store/LocalStore.h"

#include "StoreTestFolder.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace kestrel::test {

namespace {
// Keeps what the listener is told. `answer` is read at the time of each purchase, so a test may
// change it after the listener has been handed over.
struct Recorder {
    int initialized = 0;
    std::vector<InitializationFailureReason> initFailures;
    std::vector<StorePurchase> purchases;
    std::vector<std::pair<std::string, PurchaseFailureReason>> failures;
    PurchaseProcessingResult answer = PurchaseProcessingResult::Complete;

    // The callbacks hold `this`, so the Recorder has to stay in place and outlive the store it
    // listens to.
    StoreListener Listener() {
        return StoreListener{
            [this] { ++initialized; }, [this](InitializationFailureReason r) { initFailures.push_back(r); },
            [this](const StorePurchase& p) {
                purchases.push_back(p);
                return answer;
            },
            [this](const std::string& id, PurchaseFailureReason r) { failures.emplace_back(id, r); }};
    }
};

struct StoreFixture : ::testing::Test {
    StoreTestFolder folder;
    Recorder recorder;
    // Read anew for each payment, so a test can switch between a player who pays and one who
    // declines.
    bool approve = true;
    // Declared last and so destroyed first, while the recorder and folder it uses are still there.
    std::unique_ptr<LocalStore> store;

    void SetUp() override {
        LocalStoreOptions options;
        options.dataFolder = folder.path;
        // A fixed time, so that the receipt's purchaseTime can be compared exactly.
        options.clock = [] { return std::int64_t{1'700'000'123}; };
        options.confirmPayment = [this](const StoreProduct&) { return approve; };
        store = std::make_unique<LocalStore>(options);
        store->RegisterProduct({"kestrel.gem_200", ProductType::Consumable, 499, "USD", "200 gems", true});
        store->RegisterProduct({"kestrel.noads", ProductType::NonConsumable, 199, "USD", "No ads", true});
        // Registered but marked as not available, which is a different case from a product the
        // store has never heard of.
        store->RegisterProduct({"kestrel.retired", ProductType::Consumable, 99, "USD", "Old pack", false});
    }
    // The store counts as started only after the Poll. The ASSERT here leaves just this helper, so
    // the test body would go on after a failure.
    void Ready() {
        store->Initialize(recorder.Listener());
        store->Poll();
        ASSERT_EQ(recorder.initialized, 1);
    }
};
}  // namespace

TEST_F(StoreFixture, ReceiptIsSignedForTheAccountInTheFormatTheBackendReads) {
    Ready();
    store->InitiatePurchase("kestrel.gem_200", "u42");
    EXPECT_TRUE(recorder.purchases.empty()) << "answers wait for the next poll";
    store->Poll();
    ASSERT_EQ(recorder.purchases.size(), 1u);
    const StorePurchase& p = recorder.purchases[0];
    EXPECT_EQ(p.productId, "kestrel.gem_200");

    // JSON inside JSON: the receipt's Payload is a string that holds an object, and that object's
    // \"json\" is again a string with the order data. Each layer has to be parsed by itself.
    nlohmann::json receipt = nlohmann::json::parse(p.receipt);
    EXPECT_EQ(receipt["Store"], "LocalStore");
    EXPECT_EQ(receipt["TransactionID"], p.transactionId);
    nlohmann::json payload = nlohmann::json::parse(receipt["Payload"].get<std::string>());
    // Kept as the text it came in. The signature covers these very bytes, and writing the parsed
    // object out again could change key order or spacing.
    const std::string signedData = payload["json"];
    nlohmann::json data = nlohmann::json::parse(signedData);
    EXPECT_EQ(data["orderId"], p.transactionId);
    EXPECT_EQ(data["productId"], "kestrel.gem_200");
    EXPECT_EQ(data["accountId"], "u42");
    EXPECT_EQ(data["purchaseTime"], 1'700'000'123);

    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sig[crypto_sign_BYTES];
    const std::string pkText = store->PublicKeyBase64(), sigText = payload["signature"];
    // Returns 0 when the whole text was valid base64 and fitted into the buffer. With no end
    // pointer given, characters left over count as an error.
    ASSERT_EQ(sodium_base642bin(pk, sizeof pk, pkText.data(), pkText.size(), nullptr, nullptr, nullptr,
                                sodium_base64_VARIANT_ORIGINAL),
              0);
    ASSERT_EQ(sodium_base642bin(sig, sizeof sig, sigText.data(), sigText.size(), nullptr, nullptr, nullptr,
                                sodium_base64_VARIANT_ORIGINAL),
              0);
    // 0 means that the signature belongs to this text and this key.
    EXPECT_EQ(crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(signedData.data()),
                                          signedData.size(), pk),
              0);

    // Every purchase of a consumable is a new order (copy the id: the next purchase may move `p`).
    const std::string firstOrder = p.transactionId;
    store->InitiatePurchase("kestrel.gem_200", "u42");
    store->Poll();
    ASSERT_EQ(recorder.purchases.size(), 2u);
    EXPECT_NE(recorder.purchases[1].transactionId, firstOrder);
}

TEST_F(StoreFixture, FailedPurchasesNameTheirReason) {
    // Before the store has answered that it is ready.
    store->Initialize(recorder.Listener());
    // Initialize has been called but not answered, as no Poll has run yet. The one Poll below then
    // delivers both: the store is ready, and the purchase made too early has failed.
    store->InitiatePurchase("kestrel.gem_200", "u1");
    store->Poll();
    ASSERT_EQ(recorder.initialized, 1);
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_EQ(recorder.failures[0].second, PurchaseFailureReason::PurchasingUnavailable);
    recorder.failures.clear();

    struct Case {
        const char* product;
        PurchaseFailureReason reason;
    };
    // To the game both look the same, a product that can't be had, whether it was never registered
    // or was withdrawn.
    for (const Case& c : {Case{"kestrel.unknown", PurchaseFailureReason::ProductUnavailable},
                          Case{"kestrel.retired", PurchaseFailureReason::ProductUnavailable}}) {
        store->InitiatePurchase(c.product, "u1");
        store->Poll();
        ASSERT_EQ(recorder.failures.size(), 1u) << c.product;
        EXPECT_EQ(recorder.failures[0].first, c.product);
        EXPECT_EQ(recorder.failures[0].second, c.reason) << c.product;
        recorder.failures.clear();
    }

    // The player declines the payment.
    approve = false;
    store->InitiatePurchase("kestrel.gem_200", "u1");
    store->Poll();
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_EQ(recorder.failures[0].second, PurchaseFailureReason::UserCancelled);
    approve = true;
    recorder.failures.clear();

    // One purchase at a time.
    store->InitiatePurchase("kestrel.gem_200", "u1");
    store->InitiatePurchase("kestrel.gem_200", "u1");
    store->Poll();
    EXPECT_EQ(recorder.purchases.size(), 1u);
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_EQ(recorder.failures[0].second, PurchaseFailureReason::ExistingPurchasePending);
    recorder.failures.clear();

    // A non-consumable is bought once.
    store->InitiatePurchase("kestrel.noads", "u1");
    store->Poll();
    store->InitiatePurchase("kestrel.noads", "u1");
    store->Poll();
    // The one gem pack and the first \"noads\"; the second try adds a failure and no purchase.
    EXPECT_EQ(recorder.purchases.size(), 2u);
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_EQ(recorder.failures[0].second, PurchaseFailureReason::DuplicateTransaction);
    EXPECT_TRUE(store->pendingPurchases().empty());
}

TEST_F(StoreFixture, PendingPurchaseIsOfferedAgainUntilConfirmed) {
    Ready();
    // The game takes note of the purchase but doesn't finish it, so the store has to hold on to
    // it.
    recorder.answer = PurchaseProcessingResult::Pending;
    store->InitiatePurchase("kestrel.gem_200", "u1");
    store->Poll();
    ASSERT_EQ(store->pendingPurchases().size(), 1u);
    const std::string order = recorder.purchases[0].transactionId;

    // While one is unfinished, the same product can't be bought again, consumable or not.
    store->InitiatePurchase("kestrel.gem_200", "u1");
    store->Poll();
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_EQ(recorder.failures[0].second, PurchaseFailureReason::ExistingPurchasePending);

    recorder.answer = PurchaseProcessingResult::Complete;
    // Starting again offers the unfinished purchase once more, with the order id it had. That id
    // is how a game can tell it from a new purchase.
    store->Initialize(recorder.Listener());
    store->Poll();
    ASSERT_EQ(recorder.purchases.size(), 2u);
    EXPECT_EQ(recorder.purchases[1].transactionId, order) << "the same purchase, not a new one";

    store->ConfirmPendingPurchase("kestrel.gem_200");
    EXPECT_TRUE(store->pendingPurchases().empty());
    // With nothing pending any more the product can be bought again: this is the third delivery.
    store->InitiatePurchase("kestrel.gem_200", "u1");
    store->Poll();
    EXPECT_EQ(recorder.purchases.size(), 3u);
}

// The crash tests' two stops: each sees the file as a process killed there would leave it.
TEST_F(StoreFixture, CheckpointsSeeThePurchaseOnDiskBeforeTheGameHearsAndUntilItIsConfirmed) {
    Ready();
    recorder.answer = PurchaseProcessingResult::Pending;
    std::vector<std::pair<std::string, std::size_t>> stops;  // point, purchases in the file then
    // Called at the two points where a crash would matter. The entry must be in the file both
    // before the listener hears of the purchase and while it is being confirmed, so at neither
    // point is a paid purchase lost.
    store->checkpoint = [&](const char* point, const StorePurchase& purchase) {
        EXPECT_EQ(purchase.productId, "kestrel.gem_200");
        std::ifstream in(folder.path / LocalStore::kPendingFile);
        stops.emplace_back(point, nlohmann::json::parse(in).size());
        // The stop has just been added, so a size of 1 means the first one, where the listener has
        // heard nothing yet. At the second it has heard of one purchase.
        EXPECT_EQ(recorder.purchases.size(), stops.size() == 1 ? 0u : 1u) << point;
    };
    store->InitiatePurchase("kestrel.gem_200", "u1");
    store->Poll();
    store->ConfirmPendingPurchase("kestrel.noads");  // not pending: no stop
    store->ConfirmPendingPurchase("kestrel.gem_200");
    const std::vector<std::pair<std::string, std::size_t>> wanted{{"pending-written", 1}, {"confirming", 1}};
    EXPECT_EQ(stops, wanted);
    std::ifstream in(folder.path / LocalStore::kPendingFile);
    EXPECT_TRUE(nlohmann::json::parse(in).empty());
    // No half-written neighbour of the file stays behind.
    EXPECT_FALSE(std::filesystem::exists(folder.path / (std::string(LocalStore::kPendingFile) + ".tmp")));
}

TEST_F(StoreFixture, UnfinishedPurchaseOutlivesTheRunAndIsOfferedAtTheNextStart) {
    Ready();
    // The game is told of the purchase and the run ends before it answers.
    std::optional<std::string> order;
    auto crashing = recorder.Listener();
    // Replaces one callback of an otherwise ordinary listener; Initialize below then swaps it in
    // on the running store.
    crashing.processPurchase = [&](const StorePurchase& p) {
        order = p.transactionId;
        EXPECT_TRUE(std::filesystem::exists(folder.path / LocalStore::kPendingFile))
            << "on disk before the game hears of it";
        return PurchaseProcessingResult::Pending;
    };
    store->Initialize(crashing);
    store->Poll();
    store->InitiatePurchase("kestrel.gem_200", "u7");
    store->Poll();
    ASSERT_TRUE(order);
    // Ends the first run. From here on only the file in the folder knows of the purchase.
    store.reset();

    struct Case {
        PurchaseProcessingResult answer;
        std::size_t offeredAfter;  // what a third run is offered
    };
    // Pending again: offered at every start; Complete: the third run is offered nothing.
    for (Case c : {Case{PurchaseProcessingResult::Pending, 1}, Case{PurchaseProcessingResult::Complete, 0}}) {
        Recorder next, third;
        next.answer = c.answer;
        third.answer = PurchaseProcessingResult::Pending;
        {
            // The inner braces end this run before the next store opens the same folder. The
            // products are registered again because they aren't kept between runs, and without any
            // the store wouldn't start.
            LocalStore run(LocalStoreOptions{folder.path, {}, {}});
            run.RegisterProduct({"kestrel.gem_200", ProductType::Consumable, 499, "USD", "200 gems", true});
            run.Initialize(next.Listener());
            run.Poll();
            ASSERT_EQ(next.purchases.size(), 1u);
            EXPECT_EQ(next.purchases[0].transactionId, *order) << "the same paid purchase, not a new one";
            EXPECT_EQ(next.purchases[0].productId, "kestrel.gem_200");
            EXPECT_FALSE(next.purchases[0].receipt.empty());
        }
        LocalStore run(LocalStoreOptions{folder.path, {}, {}});
        run.RegisterProduct({"kestrel.gem_200", ProductType::Consumable, 499, "USD", "200 gems", true});
        run.Initialize(third.Listener());
        run.Poll();
        EXPECT_EQ(third.purchases.size(), c.offeredAfter);
    }

    // Confirmed purchases are gone for good; a damaged file is kept aside, not trusted.
    std::ofstream(folder.path / LocalStore::kPendingFile) << "[{\"productId\":";
    Recorder fourth;
    LocalStore run(LocalStoreOptions{folder.path, {}, {}});
    run.RegisterProduct({"kestrel.gem_200", ProductType::Consumable, 499, "USD", "200 gems", true});
    run.Initialize(fourth.Listener());
    run.Poll();
    // A file that can't be read doesn't keep the store from starting; it starts with nothing
    // pending and the damaged file goes to a \".bad\" name.
    EXPECT_EQ(fourth.initialized, 1);
    EXPECT_TRUE(fourth.purchases.empty());
    EXPECT_TRUE(std::filesystem::exists(folder.path / (std::string(LocalStore::kPendingFile) + ".bad")));
}

TEST_F(StoreFixture, RestoreDeliversOwnedNonConsumablesOnly) {
    // An optional, so that \"never called\" differs from \"called with false\". Restoring before
    // the store is ready must still give an answer, at the next Poll.
    std::optional<bool> early;
    store->RestoreTransactions([&](bool ok) { early = ok; });
    store->Poll();
    EXPECT_EQ(early, false);

    Ready();
    store->InitiatePurchase("kestrel.gem_200", "u1");
    store->Poll();
    store->InitiatePurchase("kestrel.noads", "u1");
    store->Poll();
    // Forgets the two purchases just made, so that what is counted below comes from the restore
    // alone. The gem pack is used up once delivered and isn't restored.
    recorder.purchases.clear();
    std::optional<bool> done;
    store->RestoreTransactions([&](bool ok) { done = ok; });
    store->Poll();
    EXPECT_EQ(done, true);
    ASSERT_EQ(recorder.purchases.size(), 1u);
    EXPECT_EQ(recorder.purchases[0].productId, "kestrel.noads");
}

// A store with nothing to sell reports a failure through the listener, at the Poll, and stays
// uninitialised.
TEST(LocalStore, InitializeWithoutProductsFails) {
    StoreTestFolder folder;
    LocalStoreOptions options;
    options.dataFolder = folder.path;
    LocalStore store(options);
    Recorder recorder;
    store.Initialize(recorder.Listener());
    store.Poll();
    EXPECT_FALSE(store.initialized());
    ASSERT_EQ(recorder.initFailures.size(), 1u);
    EXPECT_EQ(recorder.initFailures[0], InitializationFailureReason::NoProductsAvailable);
}

TEST(LocalStore, PriceTextFollowsTheCurrency) {
    // Amounts are in the currency's smallest unit: 499 is $4.99 and 5 is padded to $0.05. Yen and
    // dong have no decimals, so 120 stays 120; the dong sign goes behind the number, and francs
    // are shown by their code. The yen text is split in two because a hex escape would swallow the
    // digits after it.
    struct Case {
        std::int64_t minor;
        const char* currency;
        const char* text;
    } cases[] = {
        {499, "USD", "$4.99"},
        {5, "USD", "$0.05"},
        {123456789, "USD", "$1,234,567.89"},
        {120, "JPY",
         "\xC2\xA5"
         "120"},
        {25000, "VND", "25,000\xE2\x82\xAB"},
        {250, "CHF", "2.50 CHF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalStore::FormatPrice(c.minor, c.currency), c.text) << c.minor << c.currency;

    StoreTestFolder folder;
    LocalStore store(LocalStoreOptions{folder.path, {}, {}});
    // Registering is what fills in the price text: 199 in EUR becomes 1.99 behind the euro sign.
    store.RegisterProduct({"p", ProductType::Consumable, 199, "EUR", "", true});
    ASSERT_NE(store.GetProduct("p"), nullptr);
    EXPECT_EQ(store.GetProduct("p")->localizedPriceString,
              "\xE2\x82\xAC"
              "1.99");
    EXPECT_EQ(store.GetProduct("missing"), nullptr);
}

}  // namespace kestrel::test
