#pragma once
// The hero training's scene script ("GameSceneTutorial"): finds the local character, feeds
// its weapon events and the enemies' state to the TrainingScript and carries the script's
// commands out: the three weapon items, the weak enemies, the two fighting areas and their
// gate, the hint view (arrow, way-point, gesture, dimmed buttons, background) and the speech
// bubble. Its last command shows the end screen.
#include "foundation/ItemType.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "tutorial/TrainingScript.h"

#include <glm/vec3.hpp>

#include <vector>

namespace kestrel {

class ConversationManager;
class GameObject;
class ItemOnMap;
class PlayerManager;
class Scene;
class UIGameSceneTutorial;
class World;

class GameSceneTutorial : public Component {
public:
    static constexpr float kAreaRadius = 6.0f;
    static constexpr int kEnemyHealth = 50;
    static constexpr int kStrongEnemyHealth = 400;
    static constexpr float kFenceHalfSize = 7.0f;  // the second area's fence, around its centre
    static constexpr float kFenceHeight = 2.5f;
    static constexpr float kWall = 0.6f;
    static constexpr float kGateOpenHeight = 2.0f;  // lifted this high, the gate lets one pass

    Ref<PlayerManager> player;
    Ref<UIGameSceneTutorial> hintView;
    Ref<ConversationManager> conversation;
    Ref<ItemOnMap> itemBomb, itemLonggun, itemShortGun;
    glm::vec3 enemyBomb{0}, enemyLonggun{0}, enemyShortGun{0};
    glm::vec3 tutorialPack1{0}, tutorialPack2{0};
    Ref<GameObject> transGate;
    std::vector<Ref<GameObject>> listEnemies;
    // The guide line from the hero to the shown item: dashes on the ground that run towards
    // the item while the hero stands still.
    Ref<GameObject> guideLine;
    float lineSpeed = 1.5f;  // dash lengths a second
    static constexpr int kDashes = 24;
    static constexpr float kDashStep = 0.9f, kDashLength = 0.5f;

    // Adds the script, its hint view and bubble to the training scene.
    static GameSceneTutorial& Build(World& world, Scene& scene);
    static GameSceneTutorial* Of(World& world);

    const TrainingScript& script() const { return script_; }
    // The gate bars the way into the second area.
    bool GateClosed() const;
    // Dashes of the guide line drawn now.
    int GuideDashesShown() const;
    float GuideOffset() const { return lineOffset_; }
    int EnemiesAlive() const;
    // The item the arrow points at (null: none).
    ItemOnMap* ShownItem() const { return ItemFor(shown_); }
    bool IsListEnemiesDead() const { return EnemiesAlive() == 0; }

    void Update() override;

private:
    void FindPlayer();
    void Place();
    void BuildFence(glm::vec3 centre);
    void UpdateGate();
    void UpdateGuideLine();
    void Run(const TrainingScript::Command& command);
    ItemOnMap* ItemFor(ItemType type) const;
    void SpawnGroup(int group, bool nearPlayer);
    glm::vec3 PlayerPosition() const;
    int AreaOfPlayer() const;

    TrainingScript script_;
    bool placed_ = false;
    bool restarting_ = false;
    float restartIn_ = 2.0f;
    ItemType shown_ = ItemType::none;
    float gateGround_ = 0;
    float lineOffset_ = 0;
    glm::vec3 lastHeroPosition_{0};
};

}  // namespace kestrel
