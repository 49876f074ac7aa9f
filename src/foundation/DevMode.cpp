/*
 * Copies the developer flag from the world's settings on the registered instance; while the flag
 * is false, TestMethod discards the action instead of keeping it for later.
 */
#include "foundation/DevMode.h"

#include "foundation/KestrelConfig.h"

namespace kestrel {

void DevMode::Initiate() {
    if (!IsInstance()) return;
    KestrelConfig* config = KestrelConfig::Of(world());
    isEnable = config && config->IS_USE_ON_GUI;
}

void DevMode::TestMethod(std::string methodName, std::function<void()> action) {
    if (!isEnable) return;
    actions.emplace_back(std::move(methodName), std::move(action));
}

}  // namespace kestrel
