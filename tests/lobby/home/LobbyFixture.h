#pragma once
// A lobby world: device settings in a temporary folder, the settings asset, the account mirror
// filled from content, a 1280 x 720 screen; SignIn gives it an account, BuildLobby the lobby.
#include "character/HeroTemplateConfigs.h"
#include "data/ContentLoader.h"
#include "data/GSAuthenticateData.h"
#include "foundation/KestrelConfig.h"
#include "gameserver/FakeBackendClient.h"
#include "gameserver/UIDataMgr.h"
#include "lobby/home/LobbyBuilder.h"
#include "platform/backend/BackendSystem.h"
#include "platform/base/SettingsStore.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kestrel::test {

struct LobbyTempFolder {
    std::filesystem::path path;
    LobbyTempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-lobby-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~LobbyTempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

struct LobbyFixture {
    LobbyTempFolder temp;
    World world;
    KestrelConfig* config = nullptr;
    UIDataMgr* mirror = nullptr;
    LobbyScene lobby;

    LobbyFixture() {
        world.AddService<SettingsStore>(temp.path);
        config = &KestrelConfig::EnableCopy(world, KestrelConfig{});
        UISystem::Of(world).SetScreenSize({1280, 720});
        mirror = &world.CreateObject("UIDataMgr").AddComponent<UIDataMgr>();
        mirror->LoadContent(ContentLoader::DefaultDir());
        mirror->InitData();
    }

    // An account owning `heroes` (hero type ids), with its selected hero the first of them.
    static GSAuthenticateData Account(std::vector<int> heroes, int coin = 1200, int gem = 35,
                                      int trophies = 25, int checkPointIndex = 1) {
        GSAuthenticateData data;
        data.userData.IsInitiateAccount = 1;
        data.userData.displayName = "Robin";
        data.userData.coin = coin;
        data.userData.gem = gem;
        data.userData.trophies = trophies;
        data.userData.checkPointIndex = checkPointIndex;
        data.userData.country = "NZ";
        data.userData.heroSelectedId = heroes.empty() ? 0 : static_cast<std::uint8_t>(heroes.front());
        for (int id : heroes) {
            GsHeroData hero;
            hero.index = id;
            data.heroesData.push_back(hero);
        }
        return data;
    }

    void SignIn(const GSAuthenticateData& data) { mirror->DecompressAuthenData(data); }

    void BuildLobby() {
        heroTemplates = HeroTemplateConfigs::Load(ContentLoader::DefaultDir());
        lobby = LobbyBuilder::Build(world, heroTemplates.heroes);
    }

    // A backend client the test answers by hand, added on first use.
    FakeBackendClient& Backend() {
        if (!backend) {
            backend = std::make_shared<FakeBackendClient>();
            world.AddSystem<BackendSystem>(backend);
        }
        return *backend;
    }
    // Answers every call to `key` not answered yet with {"statusCode": status} and delivers.
    void AnswerAll(const std::string& key, int status = 200) {
        for (; answered < Backend().calls.size(); ++answered)
            if (Backend().calls[answered].key == key)
                Backend().Answer(answered, FakeBackendClient::Response({{"statusCode", status}}));
        Backend().DeliverReplies();
    }

    void Frames(float seconds, float frame = 1.0f / 60.0f) {
        for (float t = 0; t < seconds; t += frame) world.Step(frame);
    }

    HeroTemplateConfigs heroTemplates;
    std::shared_ptr<FakeBackendClient> backend;
    std::size_t answered = 0;
};

}  // namespace kestrel::test
