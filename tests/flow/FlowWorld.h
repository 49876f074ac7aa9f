#pragma once
// One game world with the whole scene flow installed, a backend the test answers by hand and
// an offline-capable realtime client (or one on a relay), driven frame by frame.
#include "flow/BattleContent.h"
#include "flow/FlowLinks.h"
#include "flow/GameFlow.h"
#include "gameserver/FakeBackendClient.h"
#include "platform/backend/BackendSystem.h"
#include "platform/base/SettingsStore.h"
#include "platform/core/World.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/RealtimeClient.h"
#include "platform/realtime/RealtimeSystem.h"
#include "platform/relaycore/LoopbackRelay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kestrel::test {

inline std::filesystem::path ContentDir() {
    const char* dir = std::getenv("KESTREL_CONTENT_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path(KESTREL_SOURCE_DIR) / "content";
}

inline std::shared_ptr<const BattleContent> SharedContent() {
    static std::shared_ptr<const BattleContent> content = BattleContent::Load(ContentDir());
    return content;
}

struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-flow-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
};

// A sign-in answer for a created account.
inline BackendReply SignedIn(const std::string& userId = "u1", int trophies = 12, int coins = 160) {
    nlohmann::json user = {{"IsInitiateAccount", 1}, {"displayName", "Tester"}, {"coin", coins}, {"gem", 30},
                           {"trophies", trophies},   {"heroSelectedId", 1}};
    nlohmann::json data = {{"userData", user},
                           {"heroesData", nlohmann::json::array({{{"index", 1}, {"heroLevel", 1}}})}};
    return FakeBackendClient::Ok({{"IsInitiateAccount", 1}, {"authenticateData", data}},
                                 {{"userId", userId}});
}

class FlowWorld {
public:
    static constexpr float kFrame = 0.02f;

    struct Setup {
        bool passTutorial = true;
        float startPhase = 3;
        std::unique_ptr<RealtimeClient> client;  // null: no transport (offline battles only)
        // A relay in this process: the client gets a link to it (client and relayHost unset).
        std::shared_ptr<relay::LoopbackRelay> loopback;
        std::string relayHost;
        std::uint16_t relayPort = 0;
        std::uint64_t seed = 1;
        bool pilot = true;  // the local hero fights by itself (else only what the test commands)
        std::int64_t wallSeconds = 1'700'000'000;
        // The device's settings folder (a later run of the same device); empty: a fresh one.
        std::filesystem::path dataFolder;
    };

    FlowWorld() : FlowWorld(Setup{}) {}
    explicit FlowWorld(Setup setup) : backend(std::make_shared<FakeBackendClient>()) {
        world = std::make_unique<World>();
        if (setup.loopback) {
            auto link = setup.loopback->NewTransport();
            this->link = link.get();
            setup.client = std::make_unique<RealtimeClient>(std::move(link));
            setup.relayHost = "loopback";
        }
        world->AddService<SettingsStore>(setup.dataFolder.empty() ? folder.path : setup.dataFolder);
        world->AddSystem<BackendSystem>(backend);
        world->AddSystem<RealtimeSystem>(std::move(setup.client));
        FlowLinks& links = FlowLinks::Of(*world);
        links.relayHost = setup.relayHost;
        links.relayPort = setup.relayPort;
        links.seed = setup.seed;
        const std::int64_t wall = setup.wallSeconds;
        links.wallClockSeconds = [wall] { return wall; };
        GameFlowSetup flow;
        flow.content = SharedContent();
        flow.contentDir = ContentDir();
        flow.passTutorial = setup.passTutorial;
        flow.startPhase = setup.startPhase;
        flow.pilot = setup.pilot;
        GameFlow::Install(*world, flow);
    }
    ~FlowWorld() {
        if (world)
            if (auto* system = world->GetSystem<RealtimeSystem>()) system->client().Disconnect();
        world.reset();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world->Step(kFrame);
    }
    // Steps until `done` or `maxFrames` frames; returns done().
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames && !done(); ++i) Step();
        return done();
    }
    float Time() const { return world->time().time; }
    FlowLinks& links() { return FlowLinks::Of(*world); }
    RealtimeClient& client() { return RealtimeSystem::Of(*world).client(); }
    // Index of the last backend call of that kind and key, or -1.
    int LastCall(const std::string& kind, const std::string& key = "") const {
        for (int i = int(backend->calls.size()) - 1; i >= 0; --i)
            if (backend->calls[i].kind == kind && (key.empty() || backend->calls[i].key == key)) return i;
        return -1;
    }
    int CountCalls(const std::string& kind, const std::string& key = "") const {
        int n = 0;
        for (const auto& c : backend->calls) n += c.kind == kind && (key.empty() || c.key == key);
        return n;
    }

    TempFolder folder;
    std::shared_ptr<FakeBackendClient> backend;
    relay::LoopbackTransport* link = nullptr;  // with Setup::loopback; owned by the client
    std::unique_ptr<World> world;
};

}  // namespace kestrel::test
