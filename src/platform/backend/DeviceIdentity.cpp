/*
 * Loads the device's id from a file or makes a new one from random bytes. A valid file wins; one
 * that exists but doesn't hold a valid id stops the call, so an id is never silently replaced. A
 * new id is returned only after it has been written and flushed.
 */
#include "platform/backend/DeviceIdentity.h"

#include "platform/base/Log.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kestrel {

namespace {
constexpr std::size_t kBytes = 32;

// Accepts exactly 64 lowercase hex digits, the form sodium_bin2hex produces; uppercase digits are
// refused.
bool IsHexId(const std::string& text) {
    if (text.size() != kBytes * 2) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::optional<std::string> Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::string text;
    std::getline(in, text);
    if (!IsHexId(text)) return std::nullopt;
    return text;
}
}  // namespace

std::optional<std::string> DeviceIdentity::LoadOrCreate(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path file = folder / kFileName;
    if (auto id = Read(file)) return id;
    if (std::filesystem::exists(file, ec)) {
        Log::Error("The device id file {0} is unreadable; it is left as it is", file.string());
        return std::nullopt;
    }

    // sodium_init returns 1 when the library is already set up, so only a negative result is a
    // failure.
    if (sodium_init() < 0) {
        Log::Error("No random source for a device id");
        return std::nullopt;
    }
    unsigned char bytes[kBytes];
    randombytes_buf(bytes, sizeof bytes);
    // 32 bytes give 64 digits, plus one place for the terminating zero: 65 characters.
    char hex[kBytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    const std::string id = hex;

    // O_EXCL: if another process made the file first, its id wins.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (errno == EEXIST) return Read(file);
        Log::Error("Cannot create the device id file {0}: {1}", file.string(), std::strerror(errno));
        return std::nullopt;
    }
    const std::string line = id + "\n";
    // A short write counts as a failure, and fsync runs only after a full one.
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        Log::Error("Cannot write the device id file {0}", file.string());
        // A partial file left here would make later calls stop at the exists check above instead
        // of making an id.
        std::filesystem::remove(file, ec);
        return std::nullopt;
    }
    return id;
}

}  // namespace kestrel
