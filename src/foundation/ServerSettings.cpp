/*
 * Supplies settings through one replaceable loader shared by the whole process, with a default
 * object when the loader is unset or returns null.
 */
#include "foundation/ServerSettings.h"

namespace kestrel {

std::function<std::shared_ptr<ServerSettings>()>& ServerSettings::ResourceLoader() {
    static std::function<std::shared_ptr<ServerSettings>()> loader;
    return loader;
}

std::shared_ptr<ServerSettings> ServerSettings::LoadFromResources() {
    auto& loader = ResourceLoader();
    if (loader) {
        if (auto settings = loader()) return settings;
    }
    return std::make_shared<ServerSettings>();
}

}  // namespace kestrel
