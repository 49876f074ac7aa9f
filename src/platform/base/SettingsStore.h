#pragma once
// Persistent key-value settings of the device (integers, floats, texts) in one JSON file.
//
// Keys are plain data (any text; they never become paths). A value has one type: reading
// it as another type gives the default. Save writes a temporary file in the same folder,
// flushes it to disk and renames it over the old file, so a crash leaves either the old
// or the new file, never a torn one. A file that cannot be read is reported once, moved
// aside as "<file>.corrupt" and replaced by defaults.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace kestrel {

class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.json";

    // The store in the user's data folder (see DataFolder); in memory only when there is none.
    SettingsStore();
    // The store in `folder`, which is created when missing.
    explicit SettingsStore(std::filesystem::path folder);
    // Saves pending changes.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

    void SetInt(std::string_view key, int value);
    // A NaN or infinite value is refused with a warning (JSON cannot hold it).
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the file now; false (and one error in the log) when it cannot.
    bool Save();
    bool dirty() const { return dirty_; }

    // Empty when the store has no folder.
    const std::filesystem::path& filePath() const { return file_; }

private:
    using Value = std::variant<int, float, std::string>;
    void Load();
    template <class T>
    void Set(std::string_view key, T value);

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
};

}  // namespace kestrel
