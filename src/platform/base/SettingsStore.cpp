/*
 * Keeps settings in a map in memory and mirrors them to a JSON file. Construction fixes file_ and
 * loads it; an empty file_ marks a store that lives in memory only. Setters and deletes touch only
 * the map and raise dirty_, which a successful Save lowers, and the destructor saves whatever is
 * still pending. Loading is all or nothing: one unacceptable entry rejects the whole file.
 */
#include "platform/base/SettingsStore.h"

#include "platform/base/DataFolder.h"
#include "platform/base/Log.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

namespace kestrel {
namespace {

// Writes all of `data` to `fd`, retrying short writes.
bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // A signal arrived before any byte was written, so the same range is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Flushes the directory entry, so that a rename in the folder also survives a power loss. This is
// best effort: its failures are not reported.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

SettingsStore::SettingsStore() {
    if (auto folder = DataFolder::Ensure()) {
        file_ = *folder / kFileName;
        Load();
    } else {
        Log::Error("Settings are kept in memory only: there is no data folder");
    }
}

SettingsStore::SettingsStore(std::filesystem::path folder) {
    if (DataFolder::Ensure(folder)) {
        file_ = std::move(folder) / kFileName;
        Load();
    } else {
        Log::Error("Settings are kept in memory only: the folder {0} is unusable", folder.string());
    }
}

SettingsStore::~SettingsStore() {
    // The file_ test spares a memory-only store a second error, since its constructor has already
    // logged one.
    if (dirty_ && !file_.empty()) Save();
}

void SettingsStore::Load() {
    std::error_code ec;
    // A missing file is the normal first run: the map stays empty and nothing is logged.
    if (!std::filesystem::exists(file_, ec)) return;
    if (!std::filesystem::is_regular_file(file_, ec)) {
        Log::Error("Settings file {0} is not a file; using defaults", file_.string());
        return;
    }
    std::string problem;
    // Entries collect here and reach values_ only if every one is accepted.
    std::map<std::string, Value, std::less<>> loaded;
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        problem = std::strerror(errno);
    } else {
        std::stringstream text;
        text << in.rdbuf();
        // The false argument turns off exceptions, so bad text, including an empty file, comes
        // back as a discarded value.
        nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
        if (doc.is_discarded()) {
            problem = "not valid JSON";
        } else if (!doc.is_object()) {
            problem = "not a JSON object";
        } else {
            for (auto it = doc.begin(); it != doc.end() && problem.empty(); ++it) {
                const nlohmann::json& v = it.value();
                if (v.is_string()) {
                    loaded.emplace(it.key(), v.get<std::string>());
                } else if (v.is_number_integer()) {
                    // Unsigned values are compared as unsigned: read as int64,
                    // 18446744073709551615 would turn into -1 and seem to fit.
                    bool fits = v.is_number_unsigned()
                                    ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                    : (v.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                       v.get<std::int64_t>() <= std::numeric_limits<int>::max());
                    if (fits) loaded.emplace(it.key(), static_cast<int>(v.get<std::int64_t>()));
                    else problem = "the value of \"" + it.key() + "\" is out of range";
                } else if (v.is_number_float()) {
                    loaded.emplace(it.key(), static_cast<float>(v.get<double>()));
                } else {
                    problem = "the value of \"" + it.key() + "\" has type " + v.type_name();
                }
            }
        }
    }
    if (problem.empty()) {
        values_ = std::move(loaded);
        return;
    }
    // Keep the unreadable file for inspection instead of silently overwriting it.
    std::filesystem::path aside = file_;
    aside += ".corrupt";
    // This replaces an earlier .corrupt file. If the rename fails, the old file stays in place,
    // the message leaves out the kept name, and the next successful Save overwrites it.
    std::filesystem::rename(file_, aside, ec);
    Log::Error("Settings file {0} is unreadable ({1}); using defaults{2}", file_.string(), problem,
               ec ? "" : ", the old file is kept as " + aside.string());
    // dirty_ stays false, so no new file is written until a setting changes.
    values_.clear();
}

// Replaces the type along with the value: after SetInt and then SetFloat on one key, GetInt
// returns its default. The store becomes dirty even when the value is unchanged.
template <class T>
void SettingsStore::Set(std::string_view key, T value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), Value(std::move(value)));
    } else {
        it->second = Value(std::move(value));
    }
    dirty_ = true;
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

void SettingsStore::SetInt(std::string_view key, int value) { Set(key, value); }

void SettingsStore::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        Log::Warning("Setting {0} not changed: {1} cannot be stored", key, value);
        return;
    }
    Set(key, value);
}

void SettingsStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

bool SettingsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void SettingsStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    // Deleting an absent key leaves dirty_ alone, which avoids a needless write.
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void SettingsStore::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

bool SettingsStore::Save() {
    if (file_.empty()) {
        Log::Error("Settings not saved: there is no data folder");
        return false;
    }
    // Starting from an object makes an empty store write {}; a null document would be rejected by
    // Load.
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& entry : values_) {
        const std::string& key = entry.first;
        std::visit(
            [&doc, &key](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // A float that happens to be whole must still read back as a float.
                if constexpr (std::is_same_v<T, float>) doc[key] = static_cast<double>(v);
                else doc[key] = v;
            },
            entry.second);
    }
    // Invalid UTF-8 in a text value is replaced rather than failing the whole file.
    std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    std::filesystem::path folder = file_.parent_path();
    std::string pattern = (folder / ("." + std::string(kFileName) + ".tmp-XXXXXX")).string();
    // mkstemp fills in the X characters inside pattern itself, so pattern then names the real file
    // for the rename and unlink below. Sharing the folder keeps the rename within one file system.
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        Log::Error("Settings not saved to {0}: {1}", file_.string(), std::strerror(errno));
        return false;
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    // The contents must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    // Saved now because close and unlink may change errno; a close error is taken only if nothing
    // failed earlier, so the log names the first cause.
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && std::rename(pattern.c_str(), file_.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    // dirty_ is untouched on this path, so the destructor will try once more.
    if (!ok) {
        ::unlink(pattern.c_str());
        Log::Error("Settings not saved to {0}: {1}", file_.string(), std::strerror(err));
        return false;
    }
    SyncFolder(folder);
    dirty_ = false;
    return true;
}

}  // namespace kestrel
