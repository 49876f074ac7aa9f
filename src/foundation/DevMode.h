#pragma once
// The developer flag (from KestrelConfig::IS_USE_ON_GUI) and a list of named test actions.
#include "foundation/SingletonComponent.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kestrel {

class DevMode : public SingletonComponent<DevMode> {
public:
    bool isEnable = false;
    std::vector<std::pair<std::string, std::function<void()>>> actions;

    // isEnable := IS_USE_ON_GUI of the world's settings (false without settings).
    void Initiate() override;
    // When enabled, records `action` under `methodName`. Nothing shows or runs the list yet.
    void TestMethod(std::string methodName, std::function<void()> action);
};

}  // namespace kestrel
