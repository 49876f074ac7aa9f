#pragma once
// A world with a fake backend, device settings in a temporary folder, the settings asset,
// and the account mirror filled from content.
#include "FakeBackendClient.h"
#include "data/ContentLoader.h"
#include "foundation/KestrelConfig.h"
#include "gameserver/GameServerMgr.h"
#include "gameserver/UIDataMgr.h"
#include "platform/backend/BackendSystem.h"
#include "platform/base/SettingsStore.h"
#include "platform/core/World.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace kestrel::test {

// Removed after everything that may still write into it.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-gs-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
};

struct GameServerWorld {
    TempFolder temp;
    std::filesystem::path folder = temp.path;
    World world;
    std::shared_ptr<FakeBackendClient> backend = std::make_shared<FakeBackendClient>();
    SettingsStore* settings = nullptr;
    KestrelConfig* config = nullptr;
    UIDataMgr* mirror = nullptr;

    GameServerWorld() {
        world.AddSystem<BackendSystem>(backend);
        settings = &world.AddService<SettingsStore>(folder);
        config = &KestrelConfig::EnableCopy(world, KestrelConfig{});
        mirror = &world.CreateObject("UIDataMgr").AddComponent<UIDataMgr>();
        mirror->LoadContent(ContentLoader::DefaultDir());
        mirror->InitData();
    }

    template <class T>
    T& Add() {
        return world.CreateObject("manager").AddComponent<T>();
    }
    void Frame() { world.Step(1.0f / 60.0f); }
};

}  // namespace kestrel::test
