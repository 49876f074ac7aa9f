/*
 * Checks two independent guards: a verifier that accepts purchase data only with a matching
 * signature, and a per-key request limiter counted by minute. The receipt cases sign with freshly
 * generated libsodium key pairs, so no fixed key is needed. The limiter is given its times as
 * arguments, so no test waits for a clock.
 */
#include "server/backend/RateLimiter.h"
#include "server/backend/ReceiptVerifier.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

namespace kestrel::test {
namespace {
using namespace backend;

std::string Base64(const unsigned char* data, std::size_t size) {
    // The libsodium length includes the terminating NUL, which pop_back() removes: 32 bytes of key
    // need 45 characters here and leave 44.
    std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();
    return out;
}

struct StoreKeys {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    StoreKeys() {
        // sodium_init() returns 0 the first time, 1 when already initialised and -1 on failure, so
        // a second StoreKeys passes as well.
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(pk, sk);
    }
    std::string Public() const { return Base64(pk, sizeof pk); }
    std::string Sign(const std::string& data) const {
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(), sk);
        return Base64(sig, sizeof sig);
    }
};

TEST(ReceiptVerifier, AcceptsOnlyTheStoresSignatureOverCompleteData) {
    StoreKeys store, other;
    ReceiptVerifier verifier(store.Public());
    const std::string data = R"({"orderId":"o-1","productId":"kestrel.gem_200","accountId":"u1","purchaseTime":5})";

    auto ok = verifier.Verify(data, store.Sign(data));
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->orderId, "o-1");
    EXPECT_EQ(ok->accountId, "u1");
    EXPECT_EQ(ok->purchaseTime, 5);

    std::string tampered = data;
    // Same length and still valid JSON, so only the signature can give the change away.
    tampered.replace(tampered.find("200"), 3, "999");
    const std::string noAccount = R"({"orderId":"o-2","productId":"kestrel.gem_200"})";
    struct Case {
        const char* what;
        std::string data, signature;
    };
    // The last two cases carry genuine signatures, so they must be refused for their content.
    // "AAAA" is valid base64 but decodes to three bytes, far short of a signature.
    for (const Case& c : {Case{"tampered data", tampered, store.Sign(data)}, Case{"another key", data, other.Sign(data)},
                          Case{"not base64", data, "!!!"}, Case{"short signature", data, "AAAA"},
                          Case{"no account", noAccount, store.Sign(noAccount)},
                          Case{"not JSON", "orderId=o-3", store.Sign("orderId=o-3")}})
        EXPECT_FALSE(verifier.Verify(c.data, c.signature).has_value()) << c.what;

    EXPECT_THROW(ReceiptVerifier("not a key"), std::invalid_argument);
}

TEST(RateLimiter, CountsPerKeyWithinEachMinute) {
    RateLimiter limiter(3);
    // 6000 is 100 * 60, so t + 59 falls in the same minute and t + 60 opens the next.
    const std::int64_t t = 6000;  // the start of a minute
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("a", t + i));
    EXPECT_FALSE(limiter.Allow("a", t + 59));
    EXPECT_TRUE(limiter.Allow("b", t + 59));
    EXPECT_TRUE(limiter.Allow("a", t + 60));
    // A limit of zero means no limit, not that every request is refused.
    RateLimiter off(0);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(off.Allow("a", t));
}

}  // namespace
}  // namespace kestrel::test
