/*
 * Builds a running game in one long fallible sequence, and takes it down again in a fixed order.
 * Open works on a half-built object: each step fills a member that later steps use, and a failure
 * returns null, so that the destructor cleans up whatever exists by then. The server addresses are
 * settled first, then the world gets its backend and realtime systems, and the flow and tutorial
 * are installed last, on top of the finished links. The addresses and device id stay in the
 * object, so ReadBackendAccount can sign in again separately from the world's own client.
 */
#include "GameProcess.h"

#include "data/GSAuthenticateData.h"
#include "flow/FlowLinks.h"
#include "foundation/TutorialContant.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendSystem.h"
#include "platform/backend/DeviceIdentity.h"
#include "platform/base/DataFolder.h"
#include "platform/base/Log.h"
#include "platform/base/PlayerFolder.h"
#include "platform/base/SettingsStore.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/RealtimeClient.h"
#include "platform/realtime/RealtimeSystem.h"
#include "platform/store/LocalStore.h"
#include "platform/visual/GraphicsQuality.h"
#include "server/embedded/EmbeddedServers.h"
#include "services/AnalyticsManager.h"
#include "services/AnalyticsService.h"
#include "tutorial/Tutorial.h"

#include <chrono>
#include <optional>
#include <random>
#include <thread>

namespace kestrel {

bool GameProcess::SplitAddress(const std::string& address, std::string& host, std::uint16_t& port) {
    const auto colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == address.size()) return false;
    try {
        std::size_t used = 0;
        const int value = std::stoi(address.substr(colon + 1), &used);
        // stoi stops at the first character that is not a digit, so the used count catches
        // trailing text: "80x" parses as 80 with used 1, but the port text has 3 characters. The
        // bound of 65535 keeps the cast to 16 bits exact.
        if (used != address.size() - colon - 1 || value <= 0 || value > 65535) return false;
        host = address.substr(0, colon);
        port = static_cast<std::uint16_t>(value);
        return true;
    } catch (const std::exception&) {
        // stoi throws on text without a number and on a value too large for an int; both count as
        // a bad address.
        return false;
    }
}

const std::filesystem::path& GameProcess::playerFolder() const {
    return folder_->path();
}

std::unique_ptr<GameProcess> GameProcess::Open(GameProcessOptions options, std::string& error, int& code) {
    std::unique_ptr<GameProcess> process(new GameProcess());
    // True when exactly one of the two is given. Both empty is fine and leads to the settings or
    // the embedded servers below.
    if (options.backendUrl.empty() != options.relayAddress.empty()) {
        error = "--backend and --relay go together";
        code = kArguments;
        return nullptr;
    }
    std::optional<std::filesystem::path> data =
        options.dataDir ? DataFolder::Ensure(*options.dataDir) : DataFolder::Ensure();
    if (!data) {
        error = "no data folder";
        code = kServers;
        return nullptr;
    }
    // The claim is held in the object for its whole life. folder_ is also the first member
    // declared, so it is released last, after the world and servers that use the folder.
    process->folder_ = PlayerFolder::Claim(*data);
    if (!process->folder_) {
        error = "no free player folder in " + data->string();
        code = kServers;
        return nullptr;
    }
    const std::filesystem::path& player = process->folder_->path();

    try {
        // options was taken by value, so filling in its flow setup here does not touch the
        // caller's copy.
        options.flow.content = BattleContent::Load(options.contentDir);
    } catch (const std::exception& e) {
        error = std::string("content: ") + e.what();
        code = kContent;
        return nullptr;
    }
    options.flow.contentDir = options.contentDir;

    process->world_ = std::make_unique<World>();
    World& world = *process->world_;
    SettingsStore& settings = world.AddService<SettingsStore>(player);
    world.AddService<GraphicsQuality>().Load(settings);
    // The store is set up before the servers are chosen because embedded servers are given its
    // public key at their start.
    LocalStore& store = world.AddSystem<LocalStore>(LocalStoreOptions{player, {}, {}});
    store.Initialize(StoreListener{});
    store.Poll();

    std::string backendUrl = options.backendUrl, relayAddress = options.relayAddress;
    if (backendUrl.empty()) {
        backendUrl = settings.GetString("BACKEND_URL");
        relayAddress = settings.GetString("RELAY_ADDRESS");
        // Half a pair in the settings is dropped instead of being reported, unlike half a pair of
        // flags, and the process goes on to the embedded servers.
        if (backendUrl.empty() != relayAddress.empty()) backendUrl.clear(), relayAddress.clear();
    }
    if (backendUrl.empty()) {
        EmbeddedServers::Options embedded;
        embedded.dataFolder = *data;
        embedded.contentDir = options.contentDir;
        embedded.storePublicKey = store.PublicKeyBase64();
        // On failure the error text is the one StartOrFind wrote; only the code is set here.
        process->servers_ = EmbeddedServers::StartOrFind(embedded, error);
        if (!process->servers_) {
            code = kServers;
            return nullptr;
        }
        backendUrl = process->servers_->endpoints().backendUrl;
        relayAddress = process->servers_->endpoints().relayHost + ":" +
                       std::to_string(process->servers_->endpoints().relayPort);
    }
    std::string relayHost;
    std::uint16_t relayPort = 0;
    // Checked after the choice, so an address from the flags, the settings or the embedded servers
    // passes through the same test.
    if (!SplitAddress(relayAddress, relayHost, relayPort)) {
        error = "the relay address must be HOST:PORT, got \"" + relayAddress + "\"";
        code = kArguments;
        return nullptr;
    }
    process->backendUrl_ = backendUrl;
    process->relayAddress_ = relayAddress;

    // The id is loaded from the player's folder, so the same folder signs in as the same device on
    // the next start.
    auto deviceId = DeviceIdentity::LoadOrCreate(player);
    if (!deviceId) {
        error = "no device id in " + player.string();
        code = kServers;
        return nullptr;
    }
    process->deviceId_ = *deviceId;
    BackendSettings backend;
    backend.url = backendUrl;
    backend.deviceId = *deviceId;
    // A url that the client rejects with invalid_argument is reported as an argument error, even
    // when it came from the settings.
    try {
        world.AddSystem<BackendSystem>(std::make_shared<BackendClient>(backend));
    } catch (const std::invalid_argument& e) {
        error = std::string("--backend: ") + e.what();
        code = kArguments;
        return nullptr;
    }
    world.AddSystem<RealtimeSystem>(
        std::make_unique<RealtimeClient>(std::make_unique<EnetClientTransport>()));

    FlowLinks& links = FlowLinks::Of(world);
    links.relayHost = relayHost;
    links.relayPort = relayPort;
    links.seed = options.seed;
    links.wallClockSeconds = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    // A fresh random number makes the suffix differ from that of other processes, which is what
    // keeps the rooms apart.
    if (options.soloRooms) links.appVersionSuffix = "+solo-" + std::to_string(std::random_device{}());

    // Zero, also the default for a missing entry, means that no hero has been stored yet. A stored
    // hero is left alone, so newAccountHero has an effect only the first time.
    if (settings.GetInt(TutorialContant::PREF_HERO_TUTORIAL, 0) == 0) {
        settings.SetInt(TutorialContant::PREF_HERO_TUTORIAL,
                        static_cast<int>(options.newAccountHero.value_or(HeroType::Tom)));
        settings.Save();
    }

    GameObject& analyticsObject = world.CreateObject("AnalyticsManager");
    // The object stays inactive until its component has a service and the object is marked to
    // outlive scene loads.
    analyticsObject.SetActive(false);
    AnalyticsManager& analytics = analyticsObject.AddComponent<AnalyticsManager>();
    analytics.SetService(std::make_shared<AnalyticsService>(player / "analytics.jsonl"));
    world.scenes().DontDestroyOnLoad(analyticsObject);
    analyticsObject.SetActive(true);
    // The callback holds a plain pointer to the world, so it must not be called after the
    // destructor has reset world_. The manager is looked up on each call, and without one the
    // event is dropped.
    World* w = &world;
    links.logEvent = [w](std::string_view name) {
        if (auto* manager = w->FindObjectOfType<AnalyticsManager>(true)) manager->LogEventClickFeature(name);
    };

    options.flow.startPhase = options.startPhase;
    options.flow.pilot = options.pilot;
    options.flow.passTutorial = options.skipTutorial;
    GameFlow::Install(world, options.flow);
    Tutorial::Install(world, TutorialSetup{options.flow.content, options.onTrainingSceneLoaded});
    Log::Info("Game process: player folder {0}, backend {1}, relay {2}{3}", player.string(), backendUrl,
              relayAddress,
              process->servers_
                  ? (process->servers_->owner() ? " (embedded here)" : " (embedded by another game)")
                  : "");
    return process;
}

// Signs in with a temporary client and pumps its replies on the calling thread, so it blocks until
// an answer or the deadline. On failure the returned nullptr becomes a JSON null.
nlohmann::json GameProcess::ReadBackendAccount(std::string& error) const {
    BackendSettings settings;
    settings.url = backendUrl_;
    settings.deviceId = deviceId_;
    // Declared before the client because the reply callback writes to it by reference; the client
    // is gone before this variable is.
    std::optional<BackendReply> reply;
    try {
        BackendClient client(settings);
        client.AuthenticateDevice("", [&reply](const BackendReply& r) { reply = r; });
        // The wait is bounded by the sum of the connect and read timeouts, measured on the steady
        // clock so that a change of the system time cannot stretch it.
        const auto deadline =
            std::chrono::steady_clock::now() + settings.connectTimeout + settings.readTimeout;
        while (!reply && std::chrono::steady_clock::now() < deadline) {
            client.DeliverReplies();
            if (!reply) std::this_thread::yield();
        }
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    if (!reply) {
        error = "no answer to the sign-in";
        return nullptr;
    }
    if (reply->HasErrors()) {
        error = "the sign-in failed: " + reply->ErrorsJSONString();
        return nullptr;
    }
    const std::string text = reply->GetScriptDataJSON("authenticateData");
    try {
        // The sign-in reply carries the account as JSON text inside the reply, so it is parsed a
        // second time here; text that does not fit the type ends in the catch below.
        const auto data = json::FromJsonText<GSAuthenticateData>(text);
        nlohmann::json boxes = nlohmann::json::array();
        for (const GSBoxData& slot : data.boxesData) boxes.push_back(slot.boxId);
        return {{"coins", data.userData.coin},
                {"gems", data.userData.gem},
                {"trophies", data.userData.trophies},
                {"boxes", boxes}};
    } catch (const std::exception& e) {
        error = std::string("the account in the sign-in reply: ") + e.what();
        return nullptr;
    }
}

// Also runs for an object that Open gave up on, so the world may be missing, or may exist without
// its realtime system. The flow quits and the world takes one more step before the connection is
// closed. The world goes before the embedded servers, so its clients are destroyed while those
// still exist.
GameProcess::~GameProcess() {
    if (world_) {
        GameFlow::Quit(*world_);
        world_->Step(0.02f);
        if (auto* system = world_->GetSystem<RealtimeSystem>()) system->client().Disconnect();
        world_.reset();
    }
    servers_.reset();
}

}  // namespace kestrel
