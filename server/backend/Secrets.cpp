#include "server/backend/Secrets.h"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace kestrel::backend {

namespace {
std::string Hex(const unsigned char* bytes, std::size_t size) {
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, size);
    out.pop_back();
    return out;
}
}  // namespace

void Secrets::Initialize() {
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
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, sizeof out);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(purpose.data()), purpose.size());
    const unsigned char colon = ':';
    crypto_generichash_update(&state, &colon, 1);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    crypto_generichash_final(&state, out, sizeof out);
    return Hex(out, sizeof out);
}

bool Secrets::Equal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace kestrel::backend
