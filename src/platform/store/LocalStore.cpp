/*
 * Plays the part of a store on the local machine, signing receipts with a key pair kept in the
 * data folder. Calls from the game queue their outcomes in answers_, and Poll runs them later,
 * which is when the listener hears of them. A purchase goes into pending_ and its file before the
 * listener sees it, and leaves both once it is reported complete or confirmed. Initialize has to
 * come first, because it obtains the key and reads back what an earlier run left pending.
 */
#include "platform/store/LocalStore.h"

#include "platform/base/DataFolder.h"
#include "platform/base/Log.h"

#include <sodium.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

namespace kestrel {

namespace {
struct Currency {
    const char* code;
    const char* symbol;
    // Digits after the decimal point; with 0 the minor unit is the whole unit.
    int decimals;
    bool symbolFirst;
};
constexpr Currency kCurrencies[] = {
    {"USD", "$", 2, true},        {"EUR", "\xE2\x82\xAC", 2, true},  {"GBP", "\xC2\xA3", 2, true},
    {"JPY", "\xC2\xA5", 0, true}, {"VND", "\xE2\x82\xAB", 0, false},
};

// Puts a comma wherever the number of digits still to come is a multiple of 3: 1234567 gets one
// before the 2 (6 left) and one before the 5 (3 left), giving 1,234,567. The value must not be
// negative, as a minus sign would be counted as a digit.
std::string Grouped(std::int64_t whole) {
    std::string digits = std::to_string(whole);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Writes `text` to `path` and waits until the disk has it.
bool WriteDurably(const std::filesystem::path& path, const std::string& text) {
    // O_TRUNC empties an existing file at once, which is why SavePending passes a temporary path
    // and not the real one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const char* at = text.data();
    std::size_t left = text.size();
    bool ok = true;
    while (ok && left > 0) {
        // write may accept only part of the text, so the loop moves on by what was taken. An
        // interrupted call is repeated, and any other result of 0 or less ends the loop as a
        // failure.
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) {
            at += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    ok = ok && ::fsync(fd) == 0;
    // close can overwrite errno, which SavePending reads for its log line.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

// The rename itself reaches the disk with the folder's entry.
void SyncFolder(const std::filesystem::path& folder) {
    // Best effort: the new file is already in place, so a folder that cannot be opened is passed
    // over silently.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// 12 random bytes become 24 hex digits plus the terminating zero. The id serves as the transaction
// id by which pending purchases are told apart.
std::string NewOrderId() {
    unsigned char bytes[12];
    randombytes_buf(bytes, sizeof bytes);
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return std::string("LS.") + hex;
}
}  // namespace

LocalStore::LocalStore(LocalStoreOptions options) : options_(std::move(options)) {
    // The default counts whole seconds since the system clock's epoch; the value ends up as
    // purchaseTime in the signed data.
    if (!options_.clock)
        options_.clock = [] {
            return std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
}

// For USD, 123456 splits by a scale of 100 into 1234 and 56 and gives $1,234.56. With 0 decimals
// the scale stays 1 and no point is written. A code missing from the table gets 2 decimals and is
// appended itself, so 1050 in XYZ reads 10.50 XYZ.
std::string LocalStore::FormatPrice(std::int64_t priceMinor, const std::string& currencyCode) {
    const Currency* currency = nullptr;
    for (const Currency& c : kCurrencies)
        if (currencyCode == c.code) currency = &c;
    const int decimals = currency ? currency->decimals : 2;
    const bool negative = priceMinor < 0;
    const std::int64_t amount = negative ? -priceMinor : priceMinor;
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    std::string number = Grouped(amount / scale);
    if (decimals > 0) {
        std::string fraction = std::to_string(amount % scale);
        // Restores zeros lost by the division: 5 minor units leave "5", one digit short of 2, so
        // ".05" is written.
        number += "." + std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0') + fraction;
    }
    // The sign is added before the symbol, so -5 in USD becomes $-0.05.
    if (negative) number = "-" + number;
    if (!currency) return number + " " + currencyCode;
    return currency->symbolFirst ? currency->symbol + number : number + currency->symbol;
}

// An id registered again replaces the earlier product. At least one product must be registered
// before Initialize, which otherwise queues NoProductsAvailable.
void LocalStore::RegisterProduct(const StoreProductDefinition& definition) {
    products_[definition.id] =
        StoreProduct{definition, FormatPrice(definition.priceMinor, definition.currencyCode)};
}

void LocalStore::Initialize(StoreListener listener) {
    listener_ = std::move(listener);
    // A key once loaded is kept; after a failure, calling Initialize again makes another attempt.
    if (!key_) {
        std::optional<std::filesystem::path> folder = options_.dataFolder;
        if (!folder) folder = DataFolder::Ensure();
        if (folder) key_ = StoreKeyPair::LoadOrCreate(*folder);
        // Set only together with the key, so LoadPending and SavePending do nothing until there is
        // one.
        if (key_) folder_ = folder;
    }
    if (key_) LoadPending();
    if (!key_) {
        answers_.push_back([this] {
            if (listener_.onInitializeFailed)
                listener_.onInitializeFailed(InitializationFailureReason::PurchasingUnavailable);
        });
        return;
    }
    if (products_.empty()) {
        answers_.push_back([this] {
            if (listener_.onInitializeFailed)
                listener_.onInitializeFailed(InitializationFailureReason::NoProductsAvailable);
        });
        return;
    }
    answers_.push_back([this] {
        // Set when Poll runs this answer, not when Initialize returns.
        initialized_ = true;
        if (listener_.onInitialized) listener_.onInitialized();
        // Purchases the game left pending are offered again, as a real store does after a restart.
        for (const StorePurchase& purchase : std::vector<StorePurchase>(pending_)) {
            // The loop walks a copy because the erase below, or a ConfirmPendingPurchase called by
            // the listener, changes pending_. Without a processPurchase callback the purchases
            // stay pending.
            if (!listener_.processPurchase) continue;
            if (listener_.processPurchase(purchase) == PurchaseProcessingResult::Complete) {
                std::erase_if(pending_, [&](const StorePurchase& p) {
                    return p.transactionId == purchase.transactionId;
                });
                // Saved after each completed purchase, so if the run ends midway only the
                // unfinished ones are offered again.
                SavePending();
            }
        }
    });
}

const StoreProduct* LocalStore::GetProduct(const std::string& productId) const {
    auto it = products_.find(productId);
    return it == products_.end() ? nullptr : &it->second;
}

std::vector<StoreProduct> LocalStore::products() const {
    std::vector<StoreProduct> list;
    for (const auto& [id, product] : products_) list.push_back(product);
    return list;
}

// Queues the failure for Poll, so the listener is not called from inside the game's own call.
// Report speaks at once and is meant for answers that are already running.
void LocalStore::Fail(const std::string& productId, PurchaseFailureReason reason) {
    answers_.push_back([this, productId, reason] { Report(productId, reason); });
}

void LocalStore::Report(const std::string& productId, PurchaseFailureReason reason) {
    Log::Warning("Store purchase of {0} failed: {1}", productId, ToString(reason));
    if (listener_.onPurchaseFailed) listener_.onPurchaseFailed(productId, reason);
}

StorePurchase LocalStore::MakePurchase(const StoreProduct& product, const std::string& accountId) {
    const std::string orderId = NewOrderId();
    // The receipt is JSON nested as text: this string is signed, then placed with its signature in
    // the payload, which goes as a string into the receipt. The signature covers these exact
    // bytes, so the text must be passed on as it is and not dumped anew.
    const std::string signedData = nlohmann::json{
        {"orderId", orderId},
        {"productId", product.id()},
        {"accountId", accountId},
        {"purchaseTime",
         options_.clock()}}.dump();
    const std::string payload =
        nlohmann::json{{"json", signedData}, {"signature", key_->SignBase64(signedData)}}.dump();
    const std::string receipt =
        nlohmann::json{{"Store", "LocalStore"}, {"TransactionID", orderId}, {"Payload", payload}}.dump();
    return StorePurchase{product.id(), orderId, receipt};
}

// Refusals are tested in a fixed order and the first that applies is queued. What passes is
// carried out by Poll, one purchase at a time.
void LocalStore::InitiatePurchase(const std::string& productId, const std::string& accountId) {
    if (!initialized()) return Fail(productId, PurchaseFailureReason::PurchasingUnavailable);
    const StoreProduct* product = GetProduct(productId);
    if (!product || !product->availableToPurchase())
        return Fail(productId, PurchaseFailureReason::ProductUnavailable);
    // The flag covers the time until Poll runs the purchase, and pending_ the time from then until
    // it is completed or confirmed.
    if (purchaseQueued_ || !pending_.empty())
        return Fail(productId, PurchaseFailureReason::ExistingPurchasePending);
    if (product->definition.type != ProductType::Consumable && owned_.count(productId))
        return Fail(productId, PurchaseFailureReason::DuplicateTransaction);
    if (accountId.empty()) return Fail(productId, PurchaseFailureReason::Unknown);

    purchaseQueued_ = true;
    answers_.push_back([this, productId, accountId] {
        // Cleared first, so that the early returns below do not block later purchases.
        purchaseQueued_ = false;
        // Looked up again by id, since the answer runs later than the check above.
        const StoreProduct* current = GetProduct(productId);
        if (!current) return Report(productId, PurchaseFailureReason::ProductUnavailable);
        // With no confirmPayment set, payment counts as agreed.
        if (options_.confirmPayment && !options_.confirmPayment(*current))
            return Report(productId, PurchaseFailureReason::UserCancelled);
        StorePurchase purchase = MakePurchase(*current, accountId);
        if (current->definition.type != ProductType::Consumable) owned_[productId] = purchase;
        // Paid: on disk before the game hears of it, so no ending of this run loses it.
        pending_.push_back(purchase);
        SavePending();
        if (checkpoint) checkpoint("pending-written", purchase);
        // Without a listener callback the purchase completes right away. If the callback returns
        // anything but Complete, it stays in memory and on disk and holds up further purchases.
        PurchaseProcessingResult result = PurchaseProcessingResult::Complete;
        if (listener_.processPurchase) result = listener_.processPurchase(purchase);
        if (result == PurchaseProcessingResult::Complete) {
            std::erase_if(pending_,
                          [&](const StorePurchase& p) { return p.transactionId == purchase.transactionId; });
            SavePending();
        }
    });
}

// Works by product id, so it removes every pending purchase of that product. The file is rewritten
// only if something was removed.
void LocalStore::ConfirmPendingPurchase(const std::string& productId) {
    if (checkpoint)
        for (const StorePurchase& p : pending_)
            if (p.productId == productId) checkpoint("confirming", p);
    if (std::erase_if(pending_, [&](const StorePurchase& p) { return p.productId == productId; }) > 0)
        SavePending();
}

void LocalStore::LoadPending() {
    if (pendingLoaded_ || !folder_) return;
    // Set before reading, so the file is read once per object even if it is missing or unreadable.
    pendingLoaded_ = true;
    const std::filesystem::path file = *folder_ / kPendingFile;
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    try {
        nlohmann::json list = nlohmann::json::parse(in);
        // Entries are added one by one: those ahead of a malformed entry stay pending and go into
        // the next file saved.
        for (const nlohmann::json& entry : list) {
            StorePurchase purchase{entry.at("productId").get<std::string>(),
                                   entry.at("transactionId").get<std::string>(),
                                   entry.at("receipt").get<std::string>()};
            // Compared by transaction id, so a purchase already in memory is not listed twice.
            const bool known = std::any_of(pending_.begin(), pending_.end(), [&](const StorePurchase& p) {
                return p.transactionId == purchase.transactionId;
            });
            if (!known) pending_.push_back(std::move(purchase));
        }
    } catch (const std::exception& e) {
        // Kept aside rather than overwritten: it may hold a paid purchase someone must look at.
        Log::Error("Unreadable {0} ({1}); moved to {0}.bad", file.string(), e.what());
        std::error_code ec;
        // With an error code the rename cannot throw out of this handler.
        std::filesystem::rename(file, file.string() + ".bad", ec);
    }
}

// Writes the whole list to a temporary file, then renames it over the real one, so the file holds
// either the old list or the new one, never half of one. If a step fails, the previous file stays.
// An empty list is written too, which clears the last purchase from disk.
void LocalStore::SavePending() const {
    if (!folder_) return;
    nlohmann::json list = nlohmann::json::array();
    for (const StorePurchase& p : pending_)
        list.push_back(
            {{"productId", p.productId}, {"transactionId", p.transactionId}, {"receipt", p.receipt}});
    const std::filesystem::path file = *folder_ / kPendingFile;
    const std::filesystem::path temp = file.string() + ".tmp";
    if (!WriteDurably(temp, list.dump())) {
        Log::Error("Cannot write {0}: {1}", temp.string(), std::strerror(errno));
        return;
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        Log::Error("Cannot replace {0}: {1}", file.string(), ec.message());
        return;
    }
    SyncFolder(*folder_);
}

// Offers the owned purchases to the listener again and ignores what it returns, as pending_ is not
// involved. `done` gets true even if nothing was owned, and false if the store was not
// initialized; both come through Poll.
void LocalStore::RestoreTransactions(std::function<void(bool)> done) {
    if (!initialized()) {
        answers_.push_back([done] {
            if (done) done(false);
        });
        return;
    }
    answers_.push_back([this, done] {
        // A copy, so that callbacks may change owned_ during the loop.
        for (const auto& [id, purchase] : std::map<std::string, StorePurchase>(owned_))
            if (listener_.processPurchase) listener_.processPurchase(purchase);
        if (done) done(true);
    });
}

// Empty until Initialize has obtained a key.
std::string LocalStore::PublicKeyBase64() const {
    return key_ ? key_->PublicKeyBase64() : std::string();
}

void LocalStore::Poll() {
    // Answers queued by these callbacks wait for the next poll.
    std::deque<std::function<void()>> ready;
    // The queue is taken out whole because a callback may push to answers_, for example through
    // InitiatePurchase, and that would invalidate the iterators of a loop over it.
    ready.swap(answers_);
    for (auto& answer : ready) answer();
}

}  // namespace kestrel
