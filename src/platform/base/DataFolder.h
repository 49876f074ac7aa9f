#pragma once
// The user's data folder: $KESTREL_DATA_DIR if set, else $XDG_DATA_HOME/kestrel, else
// ~/.local/share/kestrel. Empty variables count as unset; a relative XDG_DATA_HOME is
// ignored, as the XDG rules say.
#include <filesystem>
#include <functional>
#include <optional>

namespace kestrel {

class DataFolder {
public:
    // Looks a variable up; returns nullptr when unset.
    using Environment = std::function<const char*(const char*)>;

    // The folder, or nothing when no variable and no home folder can be found.
    static std::optional<std::filesystem::path> Resolve();
    static std::optional<std::filesystem::path> Resolve(const Environment& env);

    // Resolves and creates the folder (owner-only permissions for new folders).
    // Logs an error and returns nothing when it cannot be found or created.
    static std::optional<std::filesystem::path> Ensure();
    static std::optional<std::filesystem::path> Ensure(const std::filesystem::path& folder);
};

}  // namespace kestrel
