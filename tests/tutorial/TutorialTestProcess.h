#pragma once
// A whole game process for the tutorial's tests: the source tree's content, a fresh player
// folder, embedded servers (or a backend given) and the program's pilot.
#include "GameProcess.h"
#include "character/HeroTemplateConfigs.h"
#include "lobby/boxes/BoxesLobby.h"
#include "lobby/heroes/HeroScreens.h"
#include "lobby/home/LobbyMenu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace kestrel::test {

inline std::filesystem::path TutorialContentDir() {
    const char* dir = std::getenv("KESTREL_CONTENT_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path(KESTREL_SOURCE_DIR) / "content";
}

struct TutorialFolder {
    std::filesystem::path path;
    TutorialFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-tutorial-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TutorialFolder() { std::filesystem::remove_all(path); }
};

inline std::unique_ptr<GameProcess> OpenTutorialProcess(const std::filesystem::path& data,
                                                        const std::string& backend = "") {
    GameProcessOptions options;
    if (!backend.empty()) {
        options.backendUrl = backend;
        options.relayAddress = "127.0.0.1:9";
    }
    options.contentDir = TutorialContentDir();
    options.dataDir = data;
    options.seed = 5;
    options.startPhase = 3;
    options.pilot = true;
    options.soloRooms = true;
    // The lobby's screens as the programs have them (boxes and heroes beyond the home screen).
    options.flow.buildMenu =
        LobbyMenu::Builder(HeroTemplateConfigs::Load(TutorialContentDir()).heroes, [](LobbyOptions& lobby) {
            BoxesLobby::Configure(lobby);
            HeroScreens::Configure(lobby);
        });
    std::string error;
    int code = 0;
    auto process = GameProcess::Open(options, error, code);
    EXPECT_TRUE(process) << error;
    return process;
}

}  // namespace kestrel::test
