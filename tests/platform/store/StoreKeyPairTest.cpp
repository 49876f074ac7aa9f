/*
 * Tests that a store's signing key pair is made on the first load, read back on later loads, and
 * left alone when its secret file is damaged. Every test works in its own temporary folder, so
 * repeated loads inside one test see the same files while tests can't affect each other.
 * Signatures are checked with libsodium directly rather than through the class under test.
 */
#include "platform/store/StoreKeyPair.h"

#include "StoreTestFolder.h"
#include "platform/base/Log.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <fstream>

namespace kestrel::test {

namespace {
// The mask drops the file type bits, so the result compares directly with an octal mode such as
// 0600. A failed stat is recorded but doesn't stop the test; the zeroed struct then gives mode 0.
mode_t ModeOf(const std::filesystem::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 0777;
}

// With no end pointer passed, libsodium refuses trailing characters, and the size check refuses
// input that decodes too short. Bad encoding therefore counts as not verified.
bool Verifies(const std::string& publicKeyBase64, const std::string& data, const std::string& signatureBase64) {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sig[crypto_sign_BYTES];
    std::size_t size = 0;
    if (sodium_base642bin(pk, sizeof pk, publicKeyBase64.data(), publicKeyBase64.size(), nullptr, &size, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 || size != sizeof pk)
        return false;
    if (sodium_base642bin(sig, sizeof sig, signatureBase64.data(), signatureBase64.size(), nullptr, &size, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 || size != sizeof sig)
        return false;
    return crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(data.data()), data.size(), pk) == 0;
}
}  // namespace

TEST(StoreKeyPair, MadeOnFirstUseOwnerOnlyAndKeptAcrossLoads) {
    StoreTestFolder folder;
    auto first = StoreKeyPair::LoadOrCreate(folder.path);
    ASSERT_TRUE(first);
    EXPECT_EQ(ModeOf(folder.path / StoreKeyPair::kSecretFile), 0600u);

    auto again = StoreKeyPair::LoadOrCreate(folder.path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->PublicKeyBase64(), first->PublicKeyBase64());

    // The public file is what the backend's --store-public-key-file reads.
    std::ifstream pub(folder.path / StoreKeyPair::kPublicFile);
    std::string line;
    std::getline(pub, line);
    EXPECT_EQ(line, first->PublicKeyBase64());

    // A signature of one key verifies with the same public key, and only for the same bytes.
    const std::string data = R"({"orderId":"o1"})";
    // Signing with the reloaded pair shows that the secret half came back from disk too, not just
    // a matching public key.
    const std::string signature = again->SignBase64(data);
    EXPECT_TRUE(Verifies(first->PublicKeyBase64(), data, signature));
    EXPECT_FALSE(Verifies(first->PublicKeyBase64(), data + " ", signature));

    StoreTestFolder other;
    auto foreign = StoreKeyPair::LoadOrCreate(other.path);
    ASSERT_TRUE(foreign);
    EXPECT_NE(foreign->PublicKeyBase64(), first->PublicKeyBase64());
    EXPECT_FALSE(Verifies(foreign->PublicKeyBase64(), data, signature));
}

TEST(StoreKeyPair, SecretReadableByOthersIsNarrowed) {
    StoreTestFolder folder;
    ASSERT_TRUE(StoreKeyPair::LoadOrCreate(folder.path));
    const auto secret = folder.path / StoreKeyPair::kSecretFile;
    ASSERT_EQ(::chmod(secret.c_str(), 0644), 0);
    // Capturing starts after the first load, so the message can only come from the load that meets
    // mode 0644.
    LogCapture log;
    ASSERT_TRUE(StoreKeyPair::LoadOrCreate(folder.path));
    EXPECT_EQ(ModeOf(secret), 0600u);
    EXPECT_TRUE(log.Contains("narrowed"));
}

TEST(StoreKeyPair, DamagedSecretIsReportedAndLeftAlone) {
    StoreTestFolder folder;
    const auto secret = folder.path / StoreKeyPair::kSecretFile;
    { std::ofstream(secret) << "not a key\n"; }
    LogCapture log;
    EXPECT_FALSE(StoreKeyPair::LoadOrCreate(folder.path));
    EXPECT_TRUE(log.Contains("unreadable"));
    std::ifstream in(secret);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "not a key");  // a purchase key is never silently replaced
}

}  // namespace kestrel::test
