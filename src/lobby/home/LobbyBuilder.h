#pragma once
// Assembles the lobby in the world's active scene: the lobby camera looking at the hero stand,
// the hero models, the lobby canvas ("UILobby": screens, top bar, popups over them) with its
// UIManager and the home screen's template, and the dialog manager. The lobby entry (what runs
// when loading completes: UIManager::EnterLobby) initialises the top bar, starts the music,
// shows the home screen and applies a battle result waiting in the settings' BATTLE_END_DATA.
#include "character/HeroTemplateConfig.h"
#include "data/GSBattleEnd.h"

#include <functional>
#include <vector>

namespace kestrel {

class Button;
class Camera;
class RectTransform;
class ScreenHome;
class UIHeroModels;
class UIManager;
class UITopBarMgr;
class World;

struct LobbyScene {
    UIManager* manager = nullptr;
    UITopBarMgr* topBar = nullptr;
    UIHeroModels* heroModels = nullptr;
    Camera* camera = nullptr;
    RectTransform* screens = nullptr;
    RectTransform* popups = nullptr;
};

struct LobbyOptions {
    // Places the matchmaking button in the home screen's battle area (see ScreenHome).
    std::function<Button*(RectTransform& battleArea)> battleButton;
    // The lobby's other screens and popups: each part runs once the lobby is assembled (to add
    // its templates); each home part runs on the home screen when it is built.
    std::vector<std::function<void(World&, LobbyScene&)>> parts;
    std::vector<std::function<void(ScreenHome&)>> homeParts;
};

class LobbyBuilder {
public:
    static constexpr const char* kCanvasName = "UILobby";
    static constexpr int kSortingOrder = 10;

    static LobbyScene Build(World& world, const std::vector<HeroTemplateConfig>& heroes,
                            LobbyOptions options = {});

    // The lobby entry's last step: a result that is not empty is applied to the mirror (league
    // and mastery points, the box slot), the top bar counts its coins up, the home screen drops
    // its box in, and the record is marked empty so this happens once per battle. False when
    // there was nothing to apply.
    static bool ApplyBattleResult(World& world, GSBattleEnd& result, UITopBarMgr* topBar, ScreenHome* home);
};

}  // namespace kestrel
