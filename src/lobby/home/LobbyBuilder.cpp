/*
 * Assembles the lobby from the scene outwards: camera, shadow and hero models first, then the
 * canvas with its layers, the UIManager on it, the screen templates and the top bar. Build puts no
 * home screen up itself; it hangs a handler on onLobbyEntry that does so once the lobby is
 * entered. That handler also hands a waiting battle result to ApplyBattleResult, which passes it
 * to the mirror, the top bar and the home screen in turn.
 */
#include "lobby/home/LobbyBuilder.h"
#include "lobby/settings/PopupSettings.h"
#include "lobby/shop/ShopLobby.h"

#include "foundation/KestrelConfig.h"
#include "gameserver/UIDataMgr.h"
#include "lobby/framework/DialogManager.h"
#include "lobby/framework/UIManager.h"
#include "lobby/home/LobbyLinks.h"
#include "lobby/home/ScreenHome.h"
#include "lobby/home/UIHeroSelected.h"
#include "lobby/home/UITopBarMgr.h"
#include "lobby/leaderboard/ScreenLeaderboard.h"
#include "lobby/progression/ScreenProgression.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/UISystem.h"
#include "platform/visual/Camera.h"
#include "platform/visual/DiscRenderer.h"
#include "services/AudioManager.h"
#include "showcase/UIHeroModels.h"

namespace kestrel {

LobbyScene LobbyBuilder::Build(World& world, const std::vector<HeroTemplateConfig>& heroes,
                               LobbyOptions options) {
    LobbyScene lobby;

    // The hero stand: a camera looking at the origin, where the models and their shadow stand.
    GameObject& cameraObject = world.CreateObject("LobbyCamera");
    cameraObject.tag = std::string(Camera::kMainCameraTag);
    cameraObject.transform().SetPosition({0, 1.0f, -7.0f});
    Camera& camera = cameraObject.AddComponent<Camera>();
    // The same angle that ScreenHome::OnShow tweens back to; changing one without the other makes
    // the view zoom each time the home screen is shown.
    camera.fieldOfView = 40;
    camera.backgroundColor = Color{0.16f, 0.22f, 0.38f, 1};
    lobby.camera = &camera;

    GameObject& shadow = world.CreateObject("HeroShadow");
    shadow.transform().SetPosition({0, 0.01f, 0});
    DiscRenderer& disc = shadow.AddComponent<DiscRenderer>();
    disc.radius = 0.9f;
    disc.detail = Renderer::Detail::Shadow;
    disc.SetColor(Color{0.05f, 0.07f, 0.12f, 1});

    GameObject& modelsObject = world.CreateObject("UIHeroModels");
    UIHeroModels& models = modelsObject.AddComponent<UIHeroModels>();
    models.SetHeroes(heroes);
    lobby.heroModels = &models;

    // The canvas: screens, the top bar over them, popups over both.
    Canvas& canvas = UIKit::RootCanvas(world, kCanvasName, kSortingOrder);
    canvas.uiScaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
    canvas.referenceResolution = {1280, 720};
    canvas.matchWidthOrHeight = 0.5f;
    RectTransform& root = RectTransform::Of(canvas.gameObject());
    RectTransform& screens = UIKit::Stretch(root, "Screens");
    RectTransform& bar = UIKit::Stretch(root, "Bar");
    RectTransform& popups = UIKit::Stretch(root, "Popups");
    lobby.screens = &screens;
    lobby.popups = &popups;

    UIManager& manager = canvas.gameObject().AddComponent<UIManager>();
    manager.canvas = canvas;
    manager.screenContainer = screens;
    manager.popupContainer = popups;
    manager.ShowPerspectiveCamera();
    // The template's factory runs after Build has returned, so it holds Refs instead of the local
    // references.
    Ref<UIHeroModels> modelsRef(&models);
    Ref<GameObject> shadowRef(&shadow);
    // Moved out because the factory below keeps them beyond the life of `options`; options.parts
    // stays behind for the loop at the end.
    auto battleButton = std::move(options.battleButton);
    auto homeParts = std::move(options.homeParts);
    manager.AddScreenTemplate<ScreenHome>(
        [modelsRef, shadowRef, battleButton, homeParts](RectTransform& container) -> ScreenHome& {
            ScreenHome& home = ScreenHome::Build(container, battleButton);
            // The models and the shadow are attached before the home parts run, so a part gets a
            // home screen that already has them.
            if (UIHeroSelected* hero = home.uiHeroSelected.get()) {
                hero->models = modelsRef;
                hero->objShadowHero = shadowRef;
            }
            for (const auto& part : homeParts)
                if (part) part(home);
            return home;
        });
    ScreenProgression::AddTemplates(manager);
    ScreenLeaderboard::AddTemplates(manager);
    lobby.manager = &manager;

    AddShop(world, manager);
    AddSettingsPopups(manager);

    UITopBarMgr& topBar = UITopBarMgr::Build(bar);
    topBar.manager = manager;
    lobby.topBar = &topBar;
    DialogManager::Ensure(world);

    // The handler is stored in the manager, which is an object of this world, so a plain pointer
    // to the world is enough. The manager and the top bar can go earlier and are checked through
    // their Refs.
    World* w = &world;
    Ref<UIManager> managerRef(&manager);
    Ref<UITopBarMgr> barRef(&topBar);
    // The order matters: the top bar takes its starting values from the mirror before a battle
    // result changes them, and the home screen is shown before the result needs it to drop the box
    // in. ShowScreen may give null, which ApplyBattleResult accepts.
    manager.onLobbyEntry.Add([w, managerRef, barRef] {
        if (!managerRef) return;
        UIDataMgr* mirror = LobbyLinks::Registered<UIDataMgr>(*w);
        if (barRef && mirror) barRef->OnInitiate(*mirror);
        if (AudioManager* audio = LobbyLinks::Registered<AudioManager>(*w)) audio->PlayBackgoundMusic();
        ScreenHome* home = managerRef->ShowScreen<ScreenHome>();
        if (KestrelConfig* settings = LobbyLinks::Settings(*w); settings && settings->BATTLE_END_DATA)
            ApplyBattleResult(*w, *settings->BATTLE_END_DATA, barRef.get(), home);
    });
    // Runs last, when every field of `lobby` is filled, so a part can use the manager and both
    // containers.
    for (const auto& part : options.parts)
        if (part) part(world, lobby);
    return lobby;
}

bool LobbyBuilder::ApplyBattleResult(World& world, GSBattleEnd& result, UITopBarMgr* topBar,
                                     ScreenHome* home) {
    // The settings' record outlives the lobby, so a later entry meets the same record again and
    // stops here.
    if (result.isEmpty) return false;
    // ApplyBattleEnd gets the record by a name that can be written through; the top bar and the
    // home screen read this copy, so they show the battle's own coins and box whatever happens to
    // the original.
    const GSBattleEnd applied = result;
    UIDataMgr* mirror = LobbyLinks::Registered<UIDataMgr>(world);
    if (mirror) mirror->ApplyBattleEnd(result);
    if (topBar) topBar->OnUpdateBattle(applied.coin, 0);
    if (home) home->OnShowBattle(applied.boxDetail);
    // `result` refers to the caller's record, so the mark lands in the settings and not in the
    // copy.
    result.isEmpty = true;
    return true;
}

}  // namespace kestrel
