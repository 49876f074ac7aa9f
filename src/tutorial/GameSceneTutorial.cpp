/*
 * Drives a training scene from one Update a frame. Until a local player exists it only searches
 * for one; then it subscribes to the player's weapon events, lays the scene out around the
 * player's position and begins the script. From then on each frame refreshes the gate and the
 * guide line, ticks the script with the frame time, the count of living enemies and the player's
 * area, and runs the commands the tick left. Spawned enemies are kept in one list that the count
 * and later commands share.
 */
#include "tutorial/GameSceneTutorial.h"

#include "arena/ItemOnMap.h"
#include "battle/GameManager.h"
#include "battle/HeroesSpawner.h"
#include "battle/IBattleCharacter.h"
#include "bots/PlayerBot.h"
#include "character/PlayerManager.h"
#include "combat/PlayerSkill.h"
#include "flow/LoadingMgr.h"
#include "foundation/CommonSkillLevel.h"
#include "foundation/CommonSkillType.h"
#include "foundation/TagContant.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/tween/TweenSystem.h"
#include "platform/visual/BoxRenderer.h"
#include "platform/visual/LineRenderer.h"
#include "tutorial/ConversationManager.h"
#include "tutorial/TutorialEnd.h"
#include "tutorial/UIGameSceneTutorial.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace kestrel {

namespace {
// Null for a null object and for one without a PlayerManager, so callers can pass an expired
// reference's get() straight in.
IBattleCharacter* CharacterOf(GameObject* object) {
    PlayerManager* manager = object ? object->GetComponent<PlayerManager>() : nullptr;
    return manager;
}

ItemOnMap& MakeItem(Scene& scene, const char* name, ItemType type) {
    GameObject& object = scene.CreateObject(name);
    ItemOnMap::Build(object);
    ItemOnMap& item = *object.GetComponent<ItemOnMap>();
    item.InitType(type, CommonSkillLevel::common);
    item.alwaysRender = true;
    // Items wait inactive in the scene until a ShowItem command turns one on.
    object.SetActive(false);
    return item;
}
}  // namespace

GameSceneTutorial* GameSceneTutorial::Of(World& world) {
    return world.FindObjectOfType<GameSceneTutorial>(true);
}

GameSceneTutorial& GameSceneTutorial::Build(World& world, Scene& scene) {
    GameObject& object = scene.CreateObject("GameSceneTutorial");
    GameSceneTutorial& script = object.AddComponent<GameSceneTutorial>();
    script.itemBomb = MakeItem(scene, "ItemBomb", ItemType::boom);
    script.itemLonggun = MakeItem(scene, "ItemLonggun", ItemType::longGun);
    script.itemShortGun = MakeItem(scene, "ItemShortGun", ItemType::shortgun);
    GameObject& line = scene.CreateObject("GuideLine");
    // The dashes are made once and then only shown, hidden and moved. 24 of them at a step of 0.9
    // reach 21.6 units; an item further away gets a line that stops short of it.
    for (int d = 0; d < kDashes; ++d) {
        GameObject& dash = scene.CreateObject("Dash");
        dash.transform().SetParent(&line.transform(), false);
        LineRenderer& look = dash.AddComponent<LineRenderer>();
        look.width = 0.25f;
        look.sortingOrder = -1;  // on the ground, under standing things
        look.SetColor(Color{1.0f, 0.85f, 0.25f, 0.9f});
        look.visible = false;
    }
    script.guideLine = line.ref();
    script.hintView = UIGameSceneTutorial::Build(world);
    script.conversation = ConversationManager::Build(world);
    return script;
}

// Takes the first tagged object that is the local, non-bot character and hooks its events to the
// script. It leaves `player` empty when there is none yet, and Update tries again next frame.
void GameSceneTutorial::FindPlayer() {
    for (GameObject* object : world().FindGameObjectsWithTag(TagContant::PLAYER)) {
        PlayerManager* candidate = object->GetComponent<PlayerManager>();
        if (!candidate || !candidate->IsMineNotBot()) continue;
        player = Ref<PlayerManager>(candidate);
        break;
    }
    PlayerManager* hero = player.get();
    if (!hero) return;
    // The handlers hold a reference they test, not a bare `this`, because the hero's events may
    // fire after this component is gone.
    Ref<GameSceneTutorial> self(this);
    hero->OnSkillActived.Add([self](CommonSkillType type, CommonSkillLevel) {
        // The cast relies on ItemType and CommonSkillType giving the same weapon the same value;
        // GiveItem casts the other way on the same ground. Renumbering one enum means renumbering
        // the other.
        if (self) self->script_.OnEquipped(static_cast<ItemType>(type));
    });
    hero->OnCurrentSkillBegin.Add([self] {
        if (self) self->script_.OnUsed();
    });
    if (ConversationManager* bubble = conversation.get()) bubble->hero = hero->BattleHero();
}

glm::vec3 GameSceneTutorial::PlayerPosition() const {
    const PlayerManager* hero = player.get();
    return hero ? hero->transform().position() : glm::vec3(0);
}

// Works from the player's position at the time of the call, so it must follow a successful
// FindPlayer. The first area (centre 12 back, radius 6) ends at z -18 and the gate stands at -26 +
// 7 = -19, so the player leaves the first area before reaching the gate.
void GameSceneTutorial::Place() {
    // The exercises lie around where the hero starts, the two areas further on.
    const glm::vec3 p = PlayerPosition();
    if (ItemOnMap* item = itemBomb.get()) item->transform().SetPosition(p + glm::vec3(5, 0, 0));
    if (ItemOnMap* item = itemLonggun.get()) item->transform().SetPosition(p + glm::vec3(-5, 0, 0));
    if (ItemOnMap* item = itemShortGun.get()) item->transform().SetPosition(p + glm::vec3(0, 0, 5));
    enemyBomb = p + glm::vec3(8, 0, 3);
    enemyLonggun = p + glm::vec3(-9, 0, 3);
    enemyShortGun = p + glm::vec3(0, 0, 8);
    tutorialPack1 = p + glm::vec3(0, 0, -12);
    tutorialPack2 = p + glm::vec3(0, 0, -26);
    BuildFence(p + glm::vec3(0, 0, -26));
    placed_ = true;
}

void GameSceneTutorial::BuildFence(glm::vec3 centre) {
    // The second area is fenced in; its side towards the first area is the gate, closed until
    // the first area's enemies are beaten and closed again behind the player.
    const float half = kFenceHalfSize;
    const Color stone{0.55f, 0.52f, 0.48f, 1};
    // Each wall's position is its foot: collider and box are both raised by half the height, so a
    // wall placed at ground level stands on the ground and the gate's y is the height of its lower
    // edge.
    auto wall = [this](const std::string& name, glm::vec3 at, glm::vec3 size, Color color) -> GameObject& {
        GameObject& object = gameObject().scene().CreateObject(name);
        object.layer = Layers::StaticObject;
        object.transform().SetPosition(at);
        object.AddComponent<BoxCollider>(size, glm::vec3(0.0f, size.y / 2, 0.0f));
        BoxRenderer& look = object.AddComponent<BoxRenderer>();
        look.size = size;
        look.center = glm::vec3(0.0f, size.y / 2, 0.0f);
        look.SetColor(color);
        return object;
    };
    // Centred on the side walls' lines and one wall thickness longer (14.6), this wall closes both
    // corners. The gate is 13.4 long and just fits between the side walls' inner faces at -6.7 and
    // +6.7, so it can slide up and down between them.
    wall("Fence South", centre + glm::vec3(0, 0, -half), {2 * half + kWall, kFenceHeight, kWall}, stone);
    wall("Fence East", centre + glm::vec3(half, 0, 0), {kWall, kFenceHeight, 2 * half}, stone);
    wall("Fence West", centre + glm::vec3(-half, 0, 0), {kWall, kFenceHeight, 2 * half}, stone);
    GameObject& gate = wall("Gate", centre + glm::vec3(0, 0, half), {2 * half - kWall, kFenceHeight, kWall},
                            Color{0.62f, 0.38f, 0.2f, 1});
    transGate = gate.ref();
    // The resting height is kept because both gate tweens are worked out from it, not from where
    // the gate happens to be.
    gateGround_ = gate.transform().localPosition().y;
}

// Reads the gate's height each frame, so the way opens and closes while the tween is still moving
// the gate, not at the moment of the command. GateClosed reports this same collider state.
void GameSceneTutorial::UpdateGate() {
    GameObject* gate = transGate.get();
    if (!gate) return;
    // Lifted above the heads the gate lets everyone through; down, it bars the way.
    if (auto* collider = gate->GetComponent<BoxCollider>())
        collider->SetEnabled(gate->transform().position().y < kGateOpenHeight);
}

void GameSceneTutorial::UpdateGuideLine() {
    GameObject* line = guideLine.get();
    if (!line) return;
    const ItemOnMap* item = ShownItem();
    const bool shown = item && item->gameObject().activeInHierarchy() && player;
    const glm::vec3 from = PlayerPosition();
    // The dashes run only while the hero stands still (as a texture scrolling along the line).
    const bool still = glm::length(from - lastHeroPosition_) < 1e-3f;
    lastHeroPosition_ = from;
    if (still)
        lineOffset_ = std::fmod(lineOffset_ + world().time().deltaTime * lineSpeed * kDashStep, kDashStep);
    glm::vec3 along = shown ? item->transform().position() - from : glm::vec3(0);
    along.y = 0;
    const float length = glm::length(along);
    // With the hero right on the item, or no item shown, the length is 0 and the division must be
    // avoided.
    const glm::vec3 unit = length > 0 ? along / length : glm::vec3(0);
    int d = 0;
    for (LineRenderer* dash : line->GetComponentsInChildren<LineRenderer>(true)) {
        const float start = lineOffset_ + d * kDashStep;
        const float end = std::min(start + kDashLength, length);
        // A dash that would start within 0.3 of the item is dropped, and the last one is cut at
        // the item. At distance 5 and offset 0 the starts 0, 0.9, ... 4.5 pass, six dashes, the
        // last ending at 5.0.
        dash->visible = shown && start < length - 0.3f;
        if (dash->visible) {
            const glm::vec3 lift(0, 0.05f, 0);
            dash->positions = {from + unit * start + lift, from + unit * end + lift};
        }
        ++d;
    }
}

int GameSceneTutorial::GuideDashesShown() const {
    const GameObject* line = guideLine.get();
    if (!line) return 0;
    int n = 0;
    for (const LineRenderer* dash : line->GetComponentsInChildren<LineRenderer>(true)) n += dash->visible;
    return n;
}

bool GameSceneTutorial::GateClosed() const {
    const GameObject* gate = transGate.get();
    const auto* collider = gate ? gate->GetComponent<BoxCollider>() : nullptr;
    return collider && collider->enabled();
}

// A type without an item here, such as the initial ItemType::none, gives null, so ShownItem is
// null until the first ShowItem.
ItemOnMap* GameSceneTutorial::ItemFor(ItemType type) const {
    switch (type) {
        case ItemType::boom:
            return itemBomb.get();
        case ItemType::longGun:
            return itemLonggun.get();
        case ItemType::shortgun:
            return itemShortGun.get();
        default:
            return nullptr;
    }
}

// Expired references and objects without a character don't count. The result is also 0 while
// nothing has been spawned, so 0 alone doesn't say that a fight was won.
int GameSceneTutorial::EnemiesAlive() const {
    int alive = 0;
    for (const Ref<GameObject>& enemy : listEnemies) {
        IBattleCharacter* c = CharacterOf(enemy.get());
        if (c && !c->BattleIsDead()) ++alive;
    }
    return alive;
}

int GameSceneTutorial::AreaOfPlayer() const {
    // Until Place has run both centres are still the origin, and a hero standing there would be
    // taken to be in the first area.
    if (!player || !placed_) return 0;
    const glm::vec3 p = PlayerPosition();
    auto inside = [&p](glm::vec3 centre) {
        // Height is left out of the distance. The centres are 14 apart and each radius is 6, so
        // the two areas can't overlap and the order of the tests below doesn't matter.
        return glm::length(glm::vec3(p.x - centre.x, 0, p.z - centre.z)) < kAreaRadius;
    };
    if (inside(tutorialPack1)) return 1;
    if (inside(tutorialPack2)) return 2;
    return 0;
}

// Replaces listEnemies with a new group, at its planned place or, with nearPlayer, around the
// hero. An unknown group or a missing spawner returns before the list is touched, so the former
// group stays tracked.
void GameSceneTutorial::SpawnGroup(int group, bool nearPlayer) {
    HeroesSpawner* spawner = HeroesSpawner::Of(world());
    if (!spawner) {
        Log::Error("Training: no hero spawner in the scene");
        return;
    }
    std::vector<glm::vec3> points;
    const glm::vec3 p = PlayerPosition();
    switch (group) {
        case TrainingScript::kEnemyBomb:
            points = {nearPlayer ? p + glm::vec3(3, 0, 0) : enemyBomb};
            break;
        case TrainingScript::kEnemyLonggun:
            points = {nearPlayer ? p + glm::vec3(3, 0, 0) : enemyLonggun};
            break;
        case TrainingScript::kEnemyShortGun:
            points = {nearPlayer ? p + glm::vec3(3, 0, 0) : enemyShortGun};
            break;
        case TrainingScript::kPack1: {
            const glm::vec3 c = nearPlayer ? p : tutorialPack1;
            points = {c + glm::vec3(3, 0, 2), c + glm::vec3(-3, 0, 2), c + glm::vec3(0, 0, -3)};
            break;
        }
        case TrainingScript::kPack2:
            points = {(nearPlayer ? p : tutorialPack2) + glm::vec3(0, 0, 3)};
            break;
        default:
            return;
    }
    const bool strong = group == TrainingScript::kPack2;
    // From here EnemiesAlive and the enemy commands know only the new group.
    listEnemies.clear();
    for (IBattleCharacter* enemy : spawner->SpawnBotsTutorial(
             points, HeroType::Tom, strong ? kStrongEnemyHealth : kEnemyHealth, strong)) {
        // IBattleCharacter gives no access to the game object, so a cross-cast to Component is
        // needed; a character that isn't a component is left out of the list.
        auto* component = dynamic_cast<Component*>(enemy);
        if (!component) continue;
        // Only the second area's enemy fights back; the others stand to be beaten.
        if (!strong)
            if (auto* brain = component->gameObject().GetComponent<PlayerBot>()) brain->SetEnabled(false);
        listEnemies.push_back(component->gameObject().ref());
    }
}

void GameSceneTutorial::Run(const TrainingScript::Command& c) {
    using Kind = TrainingScript::Command::Kind;
    UIGameSceneTutorial* hints = hintView.get();
    switch (c.kind) {
        case Kind::Say:
            if (ConversationManager* bubble = conversation.get()) bubble->Show(c.text);
            break;
        case Kind::ShowItem: {
            // Hiding comes before showing, so showing the same item again ends with it active. On
            // the first call shown_ is none and there is nothing to hide.
            if (ItemOnMap* old = ItemFor(shown_)) old->gameObject().SetActive(false);
            shown_ = c.item;
            ItemOnMap* item = ItemFor(c.item);
            if (item) item->gameObject().SetActive(true);
            // A command for no item passes null here, while the guide line goes out by itself
            // because ShownItem is null too.
            if (hints) hints->PointAt(item ? &item->gameObject() : nullptr);
            break;
        }
        case Kind::MoveItemNear:
            if (ItemOnMap* item = ItemFor(c.item))
                item->transform().SetPosition(PlayerPosition() + glm::vec3(2, 0, 0));
            break;
        case Kind::GiveItem:
            if (PlayerManager* hero = player.get())
                hero->SetActiveSkill(static_cast<CommonSkillType>(c.item), CommonSkillLevel::common);
            break;
        case Kind::SetButton:
            if (hints) hints->SetButton(c.button, c.look);
            break;
        case Kind::Background:
            if (hints) hints->SetBackground(c.on);
            break;
        case Kind::Spawn:
        case Kind::SpawnNear:
            SpawnGroup(c.group, c.kind == Kind::SpawnNear);
            break;
        case Kind::RespawnNear: {
            const glm::vec3 p = PlayerPosition();
            // The side flips only for the living, so survivors go to alternate sides of the hero:
            // the first at x +3, the next at x -3, whichever of the group they were.
            float side = 3.0f;
            for (const Ref<GameObject>& enemy : listEnemies) {
                IBattleCharacter* e = CharacterOf(enemy.get());
                if (!e || e->BattleIsDead()) continue;
                enemy->transform().SetPosition(p + glm::vec3(side, 0, 1.5f));
                side = -side;
            }
            break;
        }
        case Kind::RemoveEnemies:
            for (const Ref<GameObject>& enemy : listEnemies) {
                IBattleCharacter* e = CharacterOf(enemy.get());
                // The dead are skipped so that no enemy's death is run twice.
                if (e && !e->BattleIsDead()) e->BattleDead();
            }
            // Cleared after the loop, since the loop walks this list; from then on EnemiesAlive
            // gives 0.
            listEnemies.clear();
            break;
        case Kind::OpenGate:
            if (GameObject* gate = transGate.get())
                TweenSystem::Of(world()).LocalMoveY(gate->transform(), gateGround_ + 10, 0.5f);
            break;
        case Kind::CloseGate:
            if (GameObject* gate = transGate.get()) {
                TweenSystem& tweens = TweenSystem::Of(world());
                // A rise still running would go on writing the same y as the fall.
                tweens.KillTarget(&gate->transform());
                // Down to the ground, from wherever its rise had got.
                tweens.LocalMoveY(gate->transform(), gateGround_, 0.35f).SetEase(Ease::OutBounce);
            }
            break;
        case Kind::VictoryPose:
            if (PlayerManager* hero = player.get()) hero->BattleVictory();
            break;
        case Kind::EndScreen:
            // The hint view goes first, so no arrow or dimmed button is left showing with the end
            // screen.
            if (hints) hints->gameObject().SetActive(false);
            TutorialEnd::Show(world(), true);
            break;
        case Kind::Finished:
            if (GameManager* battle = world().FindObjectOfType<GameManager>(true))
                battle->OnGameFinished.Invoke();
            break;
    }
}

// The search, Place and Begin run in this order in the frame that finds the player: Place needs
// the player's position, and Begin has to know whether the hero has a private skill. The rest of
// the frame then goes on as usual.
void GameSceneTutorial::Update() {
    if (!player) {
        FindPlayer();
        if (!player) return;
        Place();
        auto* skills = player->gameObject().GetComponent<PlayerSkill>();
        script_.Begin(skills && skills->PrivateSkillHandler());
    }
    // A fall after the win doesn't restart anything, hence the two stages left out.
    if (PlayerManager* hero = player.get(); hero && hero->BattleIsDead() &&
                                            script_.stage() != TrainingScript::Stage::Victory &&
                                            script_.stage() != TrainingScript::Stage::Done) {
        // Beaten in the training: it starts again.
        restartIn_ -= world().time().deltaTime;
        // The countdown runs for two seconds of the hero being dead, then restarting_ makes sure
        // the loading is asked for once and not every frame until the scene goes.
        if (restartIn_ <= 0 && !restarting_) {
            restarting_ = true;
            Log::Info("Training: the hero fell; the training starts again");
            if (LoadingMgr* loading = LoadingMgr::Of(world())) loading->ShowLoadingGameScene();
        }
        // Leaving here holds the script still while the hero is down: no tick, no commands, and
        // the gate and guide line stay as they were.
        return;
    }
    // Gate and line are refreshed before the tick, so an item shown by a command of this frame
    // gets its dashes in the next one.
    UpdateGate();
    UpdateGuideLine();
    script_.Tick(world().time().deltaTime, EnemiesAlive(), AreaOfPlayer());
    // Commands run in the order the script gave them, within the frame of the tick, so the next
    // tick already counts enemies they spawned or removed.
    for (const TrainingScript::Command& command : script_.TakeCommands()) Run(command);
}

}  // namespace kestrel
