/*
 * Makes random tokens and ids, hashes texts under a purpose, and keeps a key in a hex file, all
 * through libsodium. Initialize comes before the rest. Binary values leave as lowercase hex except
 * the key from ReadKeyFile, which is raw bytes, the form KeyedHash takes.
 */
#include "server/backend/Secrets.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace kestrel::backend {

namespace {
// sodium_bin2hex also writes a closing zero, so the buffer is one longer than the digits and the
// zero is then dropped: 32 bytes need 65 places and give 64 characters.
std::string Hex(const unsigned char* bytes, std::size_t size) {
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, size);
    out.pop_back();
    return out;
}
}  // namespace

void Secrets::Initialize() {
    // A repeated call returns 1, not an error, so only negative results throw.
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
}

std::string Secrets::NewToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return Hex(bytes, sizeof bytes);
}

std::string Secrets::NewUserId() {
    unsigned char bytes[12];
    randombytes_buf(bytes, sizeof bytes);
    return "u" + Hex(bytes, sizeof bytes);
}

std::string Secrets::Hash(std::string_view purpose, std::string_view text) {
    return KeyedHash({}, purpose, text);
}

// The colon marks where the purpose ends: purpose "a" with text "bc" hashes differently from "ab"
// with "c". This holds only while purposes contain no colon themselves. An empty key selects the
// unkeyed hash, which is how Hash uses it.
std::string Secrets::KeyedHash(std::string_view key, std::string_view purpose, std::string_view text) {
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash_state state;
    crypto_generichash_init(&state,
                            key.empty() ? nullptr : reinterpret_cast<const unsigned char*>(key.data()),
                            key.size(), sizeof out);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(purpose.data()), purpose.size());
    const unsigned char colon = ':';
    crypto_generichash_update(&state, &colon, 1);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    crypto_generichash_final(&state, out, sizeof out);
    return Hex(out, sizeof out);
}

std::string Secrets::ReadKeyFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read the key file " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    std::string hex = text.str();
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r' || hex.back() == ' ')) hex.pop_back();
    std::string key(kKeyBytes, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // Because `end` is passed, sodium_hex2bin stops at a character that is no hex digit without
    // reporting an error; the length check catches that case, since fewer than kKeyBytes bytes
    // were decoded.
    if (hex.size() != kKeyBytes * 2 ||
        sodium_hex2bin(reinterpret_cast<unsigned char*>(key.data()), key.size(), hex.data(), hex.size(),
                       nullptr, &length, &end) != 0 ||
        length != kKeyBytes)
        throw std::runtime_error("the key file " + file.string() + " must hold " +
                                 std::to_string(kKeyBytes * 2) + " hex digits");
    return key;
}

void Secrets::WriteNewKeyFile(const std::filesystem::path& file) {
    unsigned char bytes[kKeyBytes];
    randombytes_buf(bytes, sizeof bytes);
    const std::string text = Hex(bytes, sizeof bytes) + "\n";
    sodium_memzero(bytes, sizeof bytes);
    // O_EXCL makes the check for an existing file and its creation one step, so two processes
    // starting together cannot overwrite each other's key.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot make the key file " + file.string() + " (it may exist already)");
    const bool written =
        ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // A partial file must go: it would fail in ReadKeyFile and, by existing, block the next
    // attempt to create it.
    if (!written) {
        ::unlink(file.c_str());
        throw std::runtime_error("cannot write the key file " + file.string());
    }
}

std::string Secrets::LoadOrCreateKeyFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) WriteNewKeyFile(file);
    return ReadKeyFile(file);
}

bool Secrets::Equal(std::string_view a, std::string_view b) {
    // sodium_memcmp needs equal sizes, so differing lengths return early; only the contents are
    // compared in constant time.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace kestrel::backend
