/*
 * Picks the user's data folder from the environment, falling back to the password database for the
 * home folder, and creates it on request. Resolving only computes a path and doesn't touch the
 * folder; Ensure does the file system work. Lookups go through a function argument, so the choice
 * can be run against variables other than the real ones.
 */
#include "platform/base/DataFolder.h"

#include "platform/base/Log.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace kestrel {
namespace {

const char* NonEmpty(const char* value) { return value != nullptr && value[0] != '\0' ? value : nullptr; }

std::optional<std::filesystem::path> HomeFromPasswd() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit, so a fixed size is used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    // An unknown user is not an error for getpwuid_r: it returns 0 and leaves `result` null, so
    // both are checked.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || result == nullptr) return {};
    if (NonEmpty(result->pw_dir) == nullptr) return {};
    // pw_dir points into `buffer`; the path copies the text before the buffer goes away.
    return std::filesystem::path(result->pw_dir);
}

}  // namespace

std::optional<std::filesystem::path> DataFolder::Resolve() {
    return Resolve([](const char* name) -> const char* { return std::getenv(name); });
}

std::optional<std::filesystem::path> DataFolder::Resolve(const Environment& env) {
    if (const char* dir = NonEmpty(env("KESTREL_DATA_DIR"))) return std::filesystem::path(dir);
    if (const char* xdg = NonEmpty(env("XDG_DATA_HOME"))) {
        std::filesystem::path base(xdg);
        // With XDG_DATA_HOME set to "data" this test fails and the search goes on to HOME.
        if (base.is_absolute()) return base / "kestrel";
    }
    std::optional<std::filesystem::path> home;
    if (const char* h = NonEmpty(env("HOME"))) home = std::filesystem::path(h);
    else home = HomeFromPasswd();
    if (!home) return {};
    return *home / ".local" / "share" / "kestrel";
}

std::optional<std::filesystem::path> DataFolder::Ensure() {
    auto folder = Resolve();
    if (!folder) {
        Log::Error("No data folder: set KESTREL_DATA_DIR, XDG_DATA_HOME or HOME");
        return {};
    }
    return Ensure(*folder);
}

std::optional<std::filesystem::path> DataFolder::Ensure(const std::filesystem::path& folder) {
    std::error_code ec;
    // A folder that already exists is returned with its permissions untouched.
    if (std::filesystem::is_directory(folder, ec)) return folder;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        Log::Error("Cannot create the data folder {0}: {1}", folder.string(), ec ? ec.message() : "not a folder");
        return {};
    }
    // Replacing the mode drops any group and other access that the umask let through. Only the
    // last folder of the path is changed, not parents created along with it.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
    return folder;
}

}  // namespace kestrel
