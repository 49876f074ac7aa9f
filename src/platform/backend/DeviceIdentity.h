#pragma once
// The device's id for signing in to the backend: 32 random bytes in hex, made on first use
// and kept in a file readable by its owner only. It is a credential: never log it.
#include <filesystem>
#include <optional>
#include <string>

namespace kestrel {

class DeviceIdentity {
public:
    static constexpr const char* kFileName = "device_id";

    // The id kept in `folder`, created when the file is missing; nothing (and an error in the
    // log) when it can be neither read nor made.
    static std::optional<std::string> LoadOrCreate(const std::filesystem::path& folder);
};

}  // namespace kestrel
