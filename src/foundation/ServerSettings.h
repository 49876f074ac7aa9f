#pragma once
// The realtime service's settings object, as far as the game relies on it.
#include <functional>
#include <memory>

namespace kestrel {

struct ServerSettings {
    // Start the realtime client in offline mode (a local room where this client is master).
    bool startInOfflineMode = false;

    // Finds the settings resource when the config asset has none; the realtime client
    // replaces this with its own loader. The default gives a fresh settings object.
    static std::function<std::shared_ptr<ServerSettings>()>& ResourceLoader();
    static std::shared_ptr<ServerSettings> LoadFromResources();
};

}  // namespace kestrel
