/*
 * Assembles the battle's screens and connects them to the fight. Build creates the UI, the result
 * panel and the loading cover and wires their callbacks; Start subscribes to the character and
 * combat events; BindLocalCharacter then names the hero that the controls, cameras, maps and hit
 * feedback belong to. Results travel from ShowDefeat or ShowVictory through UIGameMgr to the
 * panel, by way of the hooks set in Build. The parts are held by references that are tested at
 * each use, so a missing one drops its own feature and leaves the rest working.
 */
#include "presentation/BattleScreens.h"

#include "character/CharacterLinks.h"
#include "character/PlayerManager.h"
#include "combat/CombatLinks.h"
#include "foundation/AudioType.h"
#include "platform/audio/AudioListener.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "platform/visual/Camera.h"
#include "presentation/BattleResultPanel.h"
#include "presentation/CameraFollow.h"
#include "presentation/DesktopInput.h"
#include "presentation/FallenFigure.h"
#include "presentation/InputManager.h"
#include "presentation/KillCause.h"
#include "presentation/MapCanvasController.h"
#include "presentation/MinimapCam.h"
#include "presentation/MinimapMgr.h"
#include "presentation/NotifyKiller.h"
#include "presentation/NotifyTextOnly.h"
#include "presentation/UIControlMgr.h"
#include "presentation/UIGameHud.h"
#include "presentation/UIGameMgr.h"
#include "presentation/UIGameNotify.h"
#include "presentation/UIHealth.h"
#include "presentation/UIHealthMgr.h"
#include "presentation/UIZoneHud.h"
#include "services/AudioManager.h"
#include "services/Vibration.h"

#include <cmath>

#include <memory>

namespace kestrel {

namespace {

// Higher than the result panel's 30, so the cover lies over that panel too.
constexpr int kLoadingSortingOrder = 40;
// The screens are laid out for a full-HD screen and scale to the window.
constexpr glm::vec2 kReferenceResolution{1920, 1080};

// A null object, or one without a Canvas, is passed over.
void ScaleWithScreen(GameObject* root) {
    Canvas* canvas = root ? root->GetComponent<Canvas>() : nullptr;
    if (!canvas) return;
    canvas->uiScaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = kReferenceResolution;
    canvas->matchWidthOrHeight = 0.5f;
}

// The cover is opaque and active from the moment it is made, so it hides the scene until
// HideLoading.
GameObject& BuildLoadingCover(World& world) {
    GameObject& root = world.CreateObject("UILoading");
    root.AddComponent<Canvas>().sortingOrder = kLoadingSortingOrder;
    RectTransform& rootRt = RectTransform::Of(root);
    RectTransform& cover = rootRt.CreateChild("Cover");
    cover.SetAnchors({0, 0}, {1, 1});
    cover.SetOffsetMin({0, 0});
    cover.SetOffsetMax({0, 0});
    cover.gameObject().AddComponent<Image>().SetColor(Color{0.05f, 0.06f, 0.09f, 1});
    RectTransform& label = cover.CreateChild("Text");
    label.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    label.SetSizeDelta({600, 80});
    Text& text = label.gameObject().AddComponent<Text>();
    text.SetText("Loading...");
    text.fontSize = 48;
    text.raycastTarget = false;
    return root;
}

// Null when the character is some other kind of IBattleCharacter; callers have to test for it.
PlayerManager* AsHero(IBattleCharacter& character) {
    return dynamic_cast<PlayerManager*>(&character);
}

}  // namespace

BattleScreens& BattleScreens::Build(World& world, glm::vec2 mapSize) {
    BattleUI ui = BattleUIBuilder::Build(world);
    // A size with a zero or negative side counts as unknown and leaves the map and its camera as
    // the builder set them up.
    if (mapSize.x > 0 && mapSize.y > 0) {
        if (MapCanvasController* map = ui.map.get()) map->mapSize = mapSize;
        if (MinimapCam* camera = ui.minimapCamera.get()) camera->ShowWholeMap(mapSize);
    }
    BattleResultPanel& result = BattleResultPanel::Build(world);
    GameObject& loading = BuildLoadingCover(world);
    if (ui.controls) ScaleWithScreen(&ui.controls->gameObject());
    if (ui.gameMgr) ScaleWithScreen(&ui.gameMgr->gameObject());
    ScaleWithScreen(&result.gameObject());
    ScaleWithScreen(&loading);
    // The bars shrink with the screen already.
    if (UIHealthMgr* bars = ui.healthMgr.get()) bars->scale = 1.0f;

    GameObject& object = world.CreateObject("BattleScreens");
    BattleScreens& screens = object.AddComponent<BattleScreens>();
    screens.ui = ui;
    screens.result = result;
    screens.loading = loading.ref();
    // The hint below goes to the local hero's health bar when there is one. Before a hero is
    // bound, or when it has no bar, the text goes to the notification feed instead.
    DesktopInput& desktop = object.AddComponent<DesktopInput>();
    desktop.controls = ui.controls;
    // A hint shows as a toast over the local hero, where the player is looking.
    desktop.hint = [self = Ref<BattleScreens>(&screens), notify = ui.notify](const std::string& text) {
        PlayerManager* hero = self ? self->LocalHero() : nullptr;
        if (UIHealth* bar = hero ? UIHealthMgr::HealthOf(*hero) : nullptr) {
            bar->UIToast(text);
        } else if (UIGameNotify* feed = notify.get()) {
            feed->PushNotify(std::make_shared<NotifyTextOnly>(text));
        }
    };
    screens.desktop = desktop;

    // UIGameMgr knows nothing of the panel here; these two hooks are what link them. A null killer
    // becomes an empty name, which the panel shows as a rank without a killer.
    if (UIGameMgr* gameMgr = ui.gameMgr.get()) {
        Ref<BattleResultPanel> panel(&result);
        gameMgr->showGameOver = [panel](int rank, IBattleCharacter* killer) {
            if (panel) panel->ShowDefeat(rank, killer ? killer->BattleDisplayName() : std::string());
        };
        gameMgr->showGameWin = [panel](HeroType hero) {
            if (panel) panel->ShowVictory(hero);
        };
    }
    return screens;
}

PlayerManager* BattleScreens::LocalHero() const {
    return localHero_.get();
}

void BattleScreens::Start() {
    // Captured by every handler below and tested first, so an event raised after this component is
    // gone has no effect.
    Ref<BattleScreens> self(this);
    // Feedback on the local hero: a red edge on every hit, the camera shaken by a heavy one and
    // by the explosions, shots and strikes the weapons announce.
    CharacterLinks::Of(world()).OnDamageNumber.Add([self](PlayerManager& player, std::int32_t amount) {
        // Hits on other heroes are dropped. Until a hero is bound localHero_ is empty and matches
        // no player, so nothing flashes.
        if (!self || &player != self->localHero_.get()) return;
        // The hit as a part of full health, sign dropped: 30 or -30 out of 120 gives 0.25. A
        // maximum of zero gives 0 rather than a division by zero.
        const float share =
            player.MaxHealth() > 0 ? std::abs(float(amount)) / float(player.MaxHealth()) : 0.0f;
        if (UIGameNotify* notify = self->ui.notify.get()) notify->HurtFlash(share);
        if (share >= kHeavyHitShare)
            if (Vibration* shaker = self->ui.shaker.get()) shaker->StartShaking();
    });
    CombatLinks::Of(world()).OnVibrate.Add([self] {
        if (Vibration* shaker = self ? self->ui.shaker.get() : nullptr) shaker->StartShaking();
    });
    // A knocked-out hero falls over where it stood, though the character leaves at once.
    CharacterLinks::Of(world()).OnHeroFallen.Add([self](PlayerManager& hero) {
        // Done for any hero that falls, not just the local one.
        if (self) FallenFigure::Spawn(hero);
    });
    CharacterLinks::Of(world()).OnPickUpSound.Add([self](PlayerManager&) {
        if (!self) return;
        if (auto* audio = self->world().FindObjectOfType<AudioManager>(true))
            audio->PlayOneShot(AudioType::pick_up);
    });
}

// The minimap camera draws exactly inside the minimap's frame, wherever the scaled layout put it.
void BattleScreens::LateUpdate() {
    MapCanvasController* map = ui.map.get();
    RectTransform* frame = map ? map->mapRect.get() : nullptr;
    Camera* camera = ui.minimapCamera ? ui.minimapCamera->gameObject().GetComponent<Camera>() : nullptr;
    glm::vec2 screen = UISystem::Of(world()).screenSize();
    // Also keeps the divisions below from running with a zero screen size.
    if (!frame || !camera || screen.x <= 0 || screen.y <= 0) return;
    // Turned from pixels into the 0..1 viewport a camera takes: a frame 384 wide on a 1920 screen
    // becomes 0.2. Worked out again each frame, so a resized window needs no extra handling.
    UIRect r = frame->worldRect();
    camera->rect = ViewRect{r.x / screen.x, r.y / screen.y, r.width / screen.x, r.height / screen.y};
    // The map's picture goes with the HUD it belongs to: not before the intro, nor over the result.
    const UIGameHud* hud = ui.hud.get();
    // Without a HUD there is nothing to follow, and the map stays on.
    const bool shown = !hud || hud->Visible();
    if (camera->enabled() != shown) camera->SetEnabled(shown);
}

void BattleScreens::SetTouchInput(bool enabled) {
    // The battle switches input off when it ends, which may come after the local hero's defeat
    // panel is up: that panel's buttons keep taking presses (its dim covers the battle anyway).
    if (BattleResultPanel* panel = result.get(); !enabled && panel && panel->IsShown()) return;
    if (InputManager* input = InputManager::Of(world())) input->SetEnable(enabled);
}

// A character that is not a hero changes nothing, so an earlier binding stays in force.
void BattleScreens::BindLocalCharacter(IBattleCharacter& character) {
    PlayerManager* hero = AsHero(character);
    if (!hero) {
        Log::Error("The local character is not a hero; the screens stay unbound");
        return;
    }
    // From here on the hit feedback, the hints and the kill confirmation apply to this hero.
    localHero_ = Ref<PlayerManager>(hero);
    if (UIControlMgr* controls = ui.controls.get()) controls->OnInitiate(*hero);
    if (CameraFollow* camera = ui.camera.get()) camera->SetTarget(hero->transform());
    if (MinimapCam* camera = ui.minimapCamera.get()) camera->SetTarget(hero->transform());
    if (MinimapMgr* minimap = ui.minimap.get()) minimap->Initiate(*hero);
    // The map follows the hero's body object, while the cameras above follow the hero's own
    // transform.
    if (MapCanvasController* map = ui.map.get()) map->mainPlayer = hero->TransBody().gameObject().ref();
    if (UIZoneHud* zone = ui.zoneHud.get()) zone->hero = Ref<PlayerManager>(hero);
    // Positional sounds are heard from the hero rather than from the high camera.
    if (!hero->gameObject().GetComponent<AudioListener>()) hero->gameObject().AddComponent<AudioListener>();
}

// Only the two cameras move over. localHero_ and the controls stay with the player's own hero, so
// hits on the watched one cause no flash.
void BattleScreens::Spectate(IBattleCharacter& character) {
    PlayerManager* other = AsHero(character);
    if (!other) return;
    if (CameraFollow* camera = ui.camera.get()) camera->SetTarget(other->transform());
    if (MinimapCam* camera = ui.minimapCamera.get()) camera->SetTarget(other->transform());
}

// The panel opens through the showGameOver hook set in Build, so without a UIGameMgr nothing is
// shown.
void BattleScreens::ShowDefeat(int rank, IBattleCharacter* killer) {
    if (UIGameMgr* gameMgr = ui.gameMgr.get()) gameMgr->ShowGameOver(rank, killer);
}

void BattleScreens::ShowVictory(HeroType hero) {
    if (UIGameMgr* gameMgr = ui.gameMgr.get()) gameMgr->ShowGameWin(hero);
}

// Adds the feed line alone, with no cause icon and no kill confirmation; PushKillBy gives both.
void BattleScreens::PushKill(const std::string& killerName, const std::string& dierName) {
    if (UIGameNotify* notify = ui.notify.get())
        notify->PushNotify(std::make_shared<NotifyKiller>(killerName, dierName));
}

// The killer may be null, so its name is passed separately. A killer that is null or not a hero
// gets an empty icon key.
void BattleScreens::PushKillBy(IBattleCharacter* killer, const std::string& killerName,
                               IBattleCharacter& dier) {
    PlayerManager* hero = killer ? AsHero(*killer) : nullptr;
    if (UIGameNotify* notify = ui.notify.get())
        notify->PushNotify(std::make_shared<NotifyKiller>(killerName, dier.BattleDisplayName(),
                                                          hero ? KillCause::IconOf(*hero) : std::string()));
    // The null test matters: with no hero bound, a kill by nobody would compare equal to the empty
    // localHero_ and be confirmed as the player's.
    if (hero && hero == localHero_.get())
        if (UIGameHud* hud = ui.hud.get()) hud->ConfirmKill(dier.BattleDisplayName());
}

void BattleScreens::PlayBattleMusic() {
    if (auto* audio = world().FindObjectOfType<AudioManager>(true)) audio->PlayBackgoundMusic();
}

// The cover is switched off, not destroyed, so calling this again does no harm.
void BattleScreens::HideLoading() {
    if (GameObject* cover = loading.get()) cover->SetActive(false);
}

}  // namespace kestrel
