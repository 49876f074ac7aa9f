/*
 * Creates, loads, stores and uses Ed25519 keys. The 32-byte seed is the only part written to disk;
 * the public and secret halves are derived from it again whenever a key is made or loaded.
 * Generate and FromSeedBase64 are the two places a key comes from, and both start libsodium first,
 * so Sign can rely on it. Load and LoadOrCreate build on them and throw when no usable key
 * results.
 */
#include "server/trust/SigningKey.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace kestrel::trust {

namespace {
void StartSodium() {
    // A repeated start returns 1, not an error, so calling this for each new key is fine.
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
}

std::string Base64(const unsigned char* bytes, std::size_t size) {
    std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();
    return out;
}

std::string Trim(std::string text) {
    const char* blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    // Without this, an all-blank text would send npos into the substr below.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}
}  // namespace

SigningKey SigningKey::Generate() {
    StartSodium();
    unsigned char seed[32];
    randombytes_buf(seed, sizeof seed);
    SigningKey key;
    std::copy(seed, seed + 32, key.seed_);
    crypto_sign_seed_keypair(key.public_, key.secret_, key.seed_);
    // Wipes the stack copy; unlike a plain memset, this call is not optimised away.
    sodium_memzero(seed, sizeof seed);
    return key;
}

SigningKey SigningKey::FromSeedBase64(std::string_view seedBase64) {
    StartSodium();
    // Larger than a seed on purpose: 33 decoded bytes fit and are then refused by the size test,
    // while more than 64 fail in the decoder.
    std::vector<unsigned char> seed(64);
    std::size_t size = 0;
    if (sodium_base642bin(seed.data(), seed.size(), seedBase64.data(), seedBase64.size(), " \r\n\t", &size,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        size != crypto_sign_SEEDBYTES)
        throw std::invalid_argument("a signing key must be a 32-byte seed in base64");
    SigningKey key;
    std::copy(seed.begin(), seed.begin() + 32, key.seed_);
    sodium_memzero(seed.data(), seed.size());
    crypto_sign_seed_keypair(key.public_, key.secret_, key.seed_);
    return key;
}

SigningKey SigningKey::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read the key file " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    try {
        return FromSeedBase64(Trim(text.str()));
    } catch (const std::invalid_argument&) {
        // Rethrown to name the file; the caught message does not know it.
        throw std::runtime_error("the key file " + file.string() + " does not hold a 32-byte seed in base64");
    }
}

SigningKey SigningKey::LoadOrCreate(const std::filesystem::path& file) {
    std::error_code ec;
    // A file that exists but holds no valid seed throws from Load and is not replaced by a new
    // key.
    if (std::filesystem::exists(file, ec)) return Load(file);
    SigningKey key = Generate();
    if (!key.Save(file)) throw std::runtime_error("cannot write the key file " + file.string());
    return key;
}

bool SigningKey::Save(const std::filesystem::path& file) const {
    const std::string temporary = file.string() + ".tmp";
    ::unlink(temporary.c_str());
    // O_EXCL insists on a new file, since the 0600 mode applies only at creation; the unlink above
    // clears a leftover that would make this fail.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string text = Base64(seed_, sizeof seed_) + "\n";
    // A short write counts as failure, and the data is synced before the rename so that the final
    // name does not point at unwritten content.
    const bool written =
        ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    std::error_code ec;
    if (written) std::filesystem::rename(temporary, file, ec);
    // On failure only the temporary goes; a key already stored under `file` is left as it was.
    if (!written || ec) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::string SigningKey::PublicKeyBase64() const {
    return Base64(public_, sizeof public_);
}

std::string SigningKey::Sign(std::string_view context, std::string_view data) const {
    std::string message;
    message.reserve(context.size() + data.size());
    // Signed as one run of bytes, context first, so a verifier must join the two in the same
    // order.
    message.append(context).append(data);
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), secret_);
    return Base64(signature, sizeof signature);
}

}  // namespace kestrel::trust
