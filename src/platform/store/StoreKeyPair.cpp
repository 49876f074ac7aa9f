/*
 * Loads or makes an Ed25519 key pair with libsodium, keeps it as base64 text in two files, and
 * signs data with it. LoadOrCreate is the way in: it creates both files when the secret is
 * missing, otherwise reads the secret back and derives the public key from it. The raw key bytes
 * stay in the object and are wiped with it; callers receive base64 text.
 */
#include "platform/store/StoreKeyPair.h"

#include "platform/base/Log.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace kestrel {

namespace {
// The encoded length counts a terminating zero: 32 bytes give 44 characters plus the zero, so 45
// are allocated and the last is dropped.
std::string Base64(const unsigned char* data, std::size_t size) {
    std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();  // the terminating zero
    return out;
}

// Spaces and line ends are skipped, and the text must decode to exactly `size` bytes, so a
// truncated key is refused.
bool FromBase64(const std::string& text, unsigned char* out, std::size_t size) {
    std::size_t decoded = 0;
    return sodium_base642bin(out, size, text.data(), text.size(), " \r\n", &decoded, nullptr,
                             sodium_base64_VARIANT_ORIGINAL) == 0 &&
           decoded == size;
}

// Writes a new file that must not exist yet; false when it exists or cannot be written.
bool WriteNew(const std::filesystem::path& file, const std::string& text, mode_t mode, int& error) {
    // O_EXCL makes the existence check and the creation one step, so of two processes starting
    // together one gets EEXIST and an existing key is not overwritten.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        error = errno;
        return false;
    }
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    error = ok ? 0 : errno;
    ::close(fd);
    return ok;
}
}  // namespace

// Copies hold their own bytes, so each wipes its own secret when it ends.
StoreKeyPair::~StoreKeyPair() {
    sodium_memzero(secret_.data(), secret_.size());
}

std::optional<StoreKeyPair> StoreKeyPair::LoadOrCreate(const std::filesystem::path& folder) {
    // sodium_init returns 1 when it has already run, so only a negative value is a failure.
    if (sodium_init() < 0) {
        Log::Error("The store cannot start its crypto library");
        return std::nullopt;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path secretFile = folder / kSecretFile;
    const std::filesystem::path publicFile = folder / kPublicFile;

    StoreKeyPair pair;
    if (!std::filesystem::exists(secretFile, ec)) {
        crypto_sign_keypair(pair.public_.data(), pair.secret_.data());
        std::string text = Base64(pair.secret_.data(), pair.secret_.size()) + "\n";
        int error = 0;
        const bool written = WriteNew(secretFile, text, S_IRUSR | S_IWUSR, error);
        // The text holds the secret as well, so it is wiped whether or not the write worked.
        sodium_memzero(text.data(), text.size());
        if (!written) {
            if (error != EEXIST) {
                Log::Error("Cannot create the store key {0}: {1}", secretFile.string(), std::strerror(error));
                // A partly written file left here would be found by the next run and fail to
                // decode.
                std::filesystem::remove(secretFile, ec);
                return std::nullopt;
            }
            // Another process made it first: use that one.
        } else {
            // An old public file would not match the new secret, and WriteNew refuses to replace a
            // file.
            std::filesystem::remove(publicFile, ec);
            int ignored = 0;
            WriteNew(publicFile, pair.PublicKeyBase64() + "\n", S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH, ignored);
            return pair;
        }
    }

    struct stat info {};
    // Any group or other bit counts: mode 0644 leaves 0044 and is narrowed, 0600 leaves 0.
    if (::stat(secretFile.c_str(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        Log::Warning("The store key {0} was readable by others; narrowed to its owner", secretFile.string());
        ::chmod(secretFile.c_str(), S_IRUSR | S_IWUSR);
    }
    std::ifstream in(secretFile);
    std::string text;
    std::getline(in, text);
    // After a lost creation race this overwrites the pair generated above with the one on disk.
    const bool ok = in && FromBase64(text, pair.secret_.data(), pair.secret_.size());
    sodium_memzero(text.data(), text.size());
    if (!ok) {
        Log::Error("The store key {0} is unreadable; it is left as it is", secretFile.string());
        return std::nullopt;
    }
    // The 64-byte secret key contains its public half, so the pair matches even when the public
    // file is missing.
    crypto_sign_ed25519_sk_to_pk(pair.public_.data(), pair.secret_.data());
    if (!std::filesystem::exists(publicFile, ec)) {
        int ignored = 0;
        WriteNew(publicFile, pair.PublicKeyBase64() + "\n", S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH, ignored);
    }
    return pair;
}

std::string StoreKeyPair::PublicKeyBase64() const {
    return Base64(public_.data(), public_.size());
}

std::string StoreKeyPair::SignBase64(const std::string& data) const {
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                         secret_.data());
    return Base64(signature, sizeof signature);
}

}  // namespace kestrel
