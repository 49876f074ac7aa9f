#pragma once
// One item lying on the map: a weapon of some grade, a health pack or a disguise. A
// character touching it starts a pick-up (TIME_TAKE seconds) that completes on every
// client by its own timer; the item then runs the taker's callback and returns to its pool.
//
// Object layout (Build): root with a trigger sphere (tag and layer "ItemOnMap") and a
// kinematic body so touching scenery is noticed; children "Model" (box and cylinder, one
// shown per the item's look), "Ring" (pick-up progress) and "DoNotTake" (refusal marker).
#include "character/IItemOnMap.h"
#include "foundation/CommonSkillLevel.h"
#include "foundation/CommonSkillType.h"
#include "foundation/IItemPool.h"
#include "foundation/ItemType.h"
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/tween/Tween.h"

#include <functional>
#include <optional>

namespace kestrel {

class ItemLookRenderer;
class LabelRenderer;
class Camera;
class DiscRenderer;
class GameObject;
class ObjectPool;
class PlayerManager;
struct Template;

class ItemOnMap : public Component, public IItemOnMap, public IItemPool {
public:
    static constexpr float kHopHeight = 0.75f;
    static constexpr float kHopSeconds = 0.2f;
    static constexpr float kRingRadius = 0.8f;
    static constexpr float kModelScale = 1.3f;
    static constexpr float kGlowAlpha = 0.5f;

    // What the label says: the weapon with its grade ("Gold shotgun"; a common one is just
    // "Shotgun"), "Health pack", "Disguise".
    static std::string LabelOf(ItemType type, CommonSkillLevel level);

    int itemId = 0;
    ItemType itemType = ItemType::none;
    CommonSkillType skillType = CommonSkillType::default_skill;
    CommonSkillLevel skillLevel = CommonSkillLevel::none;
    float TIME_TAKE = 1.0f;
    float timeCount = 0;
    Ref<PlayerManager> playerTaking;
    std::function<void()> callBack;
    bool isDiscarded = false;
    bool isVisible = true;
    bool alwaysRender = false;
    float speedRotation = 60;
    float timeEffect = 5;

    Ref<GameObject> transModel;
    Ref<ItemLookRenderer> lookRenderer;  // the model, turning and hopping
    Ref<DiscRenderer> glowRenderer;      // the halo under it in its grade's colour
    Ref<LabelRenderer> labelRenderer;    // its name above it
    Ref<GameObject> objDoNotTake;
    Ref<DiscRenderer> ringRenderer;
    Ref<Camera> cameraMain;

    Event<ItemOnMap&, PlayerManager&> OnTakeDone;
    Event<PlayerManager&> OnStart;
    Event<float> OnUpdate;
    Event<PlayerManager&> OnStop;

    // The pooled template ("ItemOnMap") and the builder it runs.
    static const Template& ItemTemplate();
    static void Build(GameObject& object);

    float TimeTaking() const { return timeCount; }
    void SetTimeTaking(float seconds) { timeCount = seconds; }
    // Remaining pick-up time over TIME_TAKE, what the ring shows (0: hidden).
    float FillPercentage() const;
    bool IsWeapon() const { return static_cast<int>(itemType) < 4; }

    void InitType(ItemType type, std::optional<CommonSkillLevel> level = std::nullopt);
    // Weapons stop hopping once a better or equal one was taken by the local human.
    void DoScaleDown();
    // Back to the pool (or switched off when it did not come from one).
    void Despawn();

    // IItemOnMap
    ItemType GetItemType() const override { return itemType; }
    CommonSkillType GetSkillType() const override { return skillType; }
    CommonSkillLevel GetSkillLevel() const override { return skillLevel; }
    bool CanTake() const override { return timeCount <= 0; }
    void StartTake(PlayerManager& taker, std::function<void()> onTaken) override;
    void DoNotTake(bool show, bool isLocalHuman) override;
    // Aborts the pick-up of that character; somebody else walking off changes nothing.
    void Dispose(PlayerManager& taker) override;

    void CachePool(ObjectPool& pool) override;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

private:
    float glowTime_ = 0;
    void UpdateVisibility();
    void Hop();
    void ShowRing(float fraction);

    ObjectPool* pool_ = nullptr;
    Tween hop_;
};

}  // namespace kestrel
