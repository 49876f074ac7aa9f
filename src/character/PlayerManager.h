#pragma once
// A hero on the battlefield, present on every client: the local player's hero, every remote
// player's hero and every bot. The client that owns the character's network view decides its
// health, items and death and tells the others by remote calls to "others"; the copies only
// apply what they are told. Everything else acts on a hero through this class.
//
// The character's parts are BasePlayerComponents on the same object (or its children); each
// registers itself here by class name when enabled, the first registration of a name wins.
// Parts of later libraries are reached through the interfaces in this directory
// (IPlayerSkill, IPlayerMischief, IPlayerAutoTarget, IPlayerGUI, IMapMarker, IItemOnMap,
// IDamageDealer, IObjectInMap) and the world's CharacterLinks (HUD numbers, sounds, the
// bot brain). The battle conductor sees the character as an IBattleCharacter; deaths and
// the local hero go to the world's GameManager when there is one (and to CharacterLinks).
//
// Remote calls: RegisterRpcs(client) once per client, before characters exist.
//
// A facade over three parts that know nothing of the world: CharacterVitals (health and
// death), CharacterItems (what it carries) and CharacterConcealment (hidden or seen). Their
// fields are the character's own (hero.health, hero.IsDead, ...); the operations here keep
// the parts' rules and add the remote calls, effects and events.
#include "battle/DamageSource.h"
#include "battle/IBattleCharacter.h"
#include "character/BasePlayerComponent.h"
#include "character/CharacterConcealment.h"
#include "character/CharacterItems.h"
#include "character/CharacterVitals.h"
#include "character/IUseSkillHandler.h"
#include "character/MaterialParam.h"
#include "character/UserInfoInGame.h"
#include "foundation/CommonSkillLevel.h"
#include "foundation/CommonSkillType.h"
#include "foundation/HeroType.h"
#include "foundation/ItemType.h"
#include "foundation/TypeName.h"
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestrel {

class Collider;
class GameObject;
class HeroDataModel;
class IPlayerMischief;
class IPlayerSkill;
class NetworkView;
class PlayerAnimation;
class PlayerMoverment;
class RealtimeClient;
class Transform;
struct NetBulletData;

class PlayerManager : public Component,
                      public IUseSkillHandler,
                      public IBattleCharacter,
                      private CharacterVitals,
                      private CharacterItems,
                      private CharacterConcealment {
public:
    static constexpr std::int32_t MAX_ITEM_AMOUNT = CharacterItems::kMaxPerType;
    static constexpr float secondDealDamageOutside = CharacterVitals::kOutsideDamagePeriod;
    static constexpr std::int16_t kHealthPerItem = 200;
    static constexpr float kHealingEffectSeconds = 1.5f;
    static constexpr float kUninvisibleDelay = 0.15f;
    static constexpr float kDeadEffectSeconds = 2.0f;
    // Bullet ids from here on are shotgun pellets (the shotgun handler numbers them so).
    static constexpr std::int16_t kFirstPelletId = 1000;

    // Registers every remote call of the character with a client's registry.
    static void RegisterRpcs(RealtimeClient& client);

    // --- template values (set by the hero's template builder)
    HeroType heroType = HeroType::None;
    Ref<GameObject> transBody;  // the body that turns; the first child when unset
    std::vector<MaterialParam> matParams;
    std::vector<Ref<Component>> outlines;  // highlight effects on the body, on while enabled
    Ref<GameObject> otherRenders;          // extra visuals hidden while concealed or disguised
    Ref<GameObject> mapMarker;             // the minimap marker's object (carries an IMapMarker)

    // --- state
    std::shared_ptr<HeroDataModel> heroData;  // a copy of the hero registry's model
    using CharacterVitals::health;
    bool canRotation = true;  // see LockRotation
    std::int32_t botId = 0;
    bool isInitiate = false;
    float timeScale = 1;
    float timeScaleMoverment = 1;
    using CharacterItems::dicItems;
    using CharacterVitals::IsDead;
    UserInfoInGame info;
    std::int32_t PlayerId = 0;
    bool IsMine = false;
    bool skillOnlyFollowPlayer = false;
    Ref<GameObject> objFxHealing;
    std::vector<Ref<Collider>> listColliders;
    using CharacterConcealment::isInOtherSensor;
    using CharacterConcealment::isInvisible;
    using CharacterVitals::damageOutsizeMap;
    using CharacterVitals::IsOutsideMap;
    using CharacterVitals::timeCountDealDamageOutside;

    // --- events
    Event<ItemType, std::int32_t> OnUpdateItemUI;
    Event<CommonSkillType, CommonSkillLevel> OnSkillActived;
    Event<std::int32_t> OnUpdateHealthUI;
    Event<> OnCurrentSkillBegin;
    Event<> OnCurrentSkillEnd;
    Event<bool> OnSkillsLocked;
    Event<> OnDeadEvent;
    Event<bool> OnInvisibleEvent;
    // On the owner, every hit that took health off, with where it came from.
    Event<DamageSource, std::int16_t> OnDamageTaken;
    // On the owner, every hit an immunity turned away.
    Event<DamageSource> OnDamageBlocked;

    // --- the parts, read-only
    const CharacterVitals& Vitals() const { return *this; }
    const CharacterItems& Items() const { return *this; }
    const CharacterConcealment& Concealment() const { return *this; }

    // --- properties
    bool LockRotation() const { return canRotation; }
    void SetLockRotation(bool locked) { canRotation = locked; }
    bool IsBot() const { return botId > 0; }
    bool IsMineNotBot() const { return IsMine && !IsBot(); }
    bool IsMineNetView() const;
    float TimeScale() const { return timeScale; }
    float TimeScaleMoverment() const { return timeScaleMoverment; }
    void SetTimeScaleMoverment(float value) { timeScaleMoverment = value; }
    bool CanMove() const { return timeScaleMoverment > 0.01f; }
    HeroType GetHeroType() const { return heroType; }
    const std::shared_ptr<HeroDataModel>& HeroData() const { return heroData; }
    std::int32_t Health() const { return health; }
    // The hero's maximum health (0 without hero data).
    std::int32_t MaxHealth() const;
    NetworkView* NetView() const;
    Transform& TransBody();
    Transform& CacheTransform() { return transform(); }
    PlayerAnimation* AnimationMgr();
    PlayerMoverment* MovermentMgr();
    BasePlayerComponent* BotMgr();
    bool IsInvisible() const { return isInvisible; }
    bool IsMischief() const;
    std::int32_t ItemCount(ItemType type) const;

    // --- set-up (the spawner calls one of these once; healthInit < 1: the hero's maximum)
    bool OnInitiate(std::int32_t viewId, std::int32_t healthInit);
    bool OnBotInitiate(std::int32_t viewId, const UserInfoInGame& info, std::int32_t healthInit);
    // The view changed hands (NetworkView::OnOwnerChanged): IsMine follows the view, every
    // part is told, and a copy taken over with no health left dies here as its new owner.
    // The copy's health, items and weapons are what its old owner's calls left on it.
    void OnOwnerChanged();

    // --- component registry, by class name; the first registration of a name wins
    template <class T>
    void AddPlayerComponent(T* component) {
        AddPlayerComponentNamed(TypeName<T>(), component);
    }
    void AddPlayerComponentNamed(const std::string& name, BasePlayerComponent* component);
    template <class T>
    T* GetPlayerComponent() const {
        return dynamic_cast<T*>(FindPlayerComponent(TypeName<T>()));
    }
    BasePlayerComponent* FindPlayerComponent(const std::string& name) const;
    std::size_t PlayerComponentCount() const { return myComponents_.size(); }

    // --- health (decided on the owner only)
    bool CanReceiveDamage(std::int16_t fromId) const;
    // A hit from `source` (its dealer may not be this character); false when not taken here.
    bool ReceivedDamage(const DamageSource& source, std::int16_t damage);
    // A bullet's hit: shotgun pellets have ids from 1000, long-gun bullets below.
    void ReceivedBulletDamage(std::int16_t damage, std::int16_t masterId, std::int16_t bulletIndex);
    void AddHealth(std::int16_t amount);
    // Health from a skill (no item is used): on the owner, never above the maximum; tells the
    // copies. Returns what was added.
    std::int16_t HealBySkill(std::int16_t amount);
    // While any immunity is held the owner takes no damage (a bullet only knocks off a
    // disguise). Every client keeps the count of its copy.
    void AddDamageImmunity(int delta);
    bool IsDamageImmune() const { return damageImmunity_ > 0; }
    void Dead();
    void OnVictory();
    void SetOutsideMap(bool outside);

    // --- items
    virtual bool CanTakeItem(ItemType type) const;
    virtual void AddItem(ItemType type);
    virtual void ApplyItem(ItemType type);
    void ActiveMischief();
    void DeactiveMischief();

    // --- weapons and skills
    void UseSkill(CommonSkillType skillType, CommonSkillLevel level, glm::vec2 direction) override;
    void SetActiveSkill(CommonSkillType type, CommonSkillLevel level);
    void ActivePrivateSkill(glm::vec2 direction);
    virtual void ActiveCommonSkill(CommonSkillType type, glm::vec2 direction);
    virtual void OnSkillEnd();
    void AllSkillIsLocked(bool locked);

    // --- movement and facing
    void UpdateMoverment(glm::vec2 direction);
    void FollowJoystickShoot(glm::vec2 direction);
    void FollowAngle(float degrees);
    void FollowDirection(glm::vec2 direction);
    void FollowDirection(glm::vec3 forward);
    void LookTarget(glm::vec3 position);
    glm::vec3 GetForward3D();
    glm::vec2 GetForward2D();
    glm::vec3 GetPosition() const;
    glm::vec2 GetPosition2D() const;
    void SetPosition(float x, float z);

    // --- concealment
    virtual void OnEnterGrass(Collider& collider);
    virtual void OnExitGrass(Collider& collider);
    void IsInOtherSensor(bool seen);
    void DoInvisible();
    void DoUninvisible();
    void ResetMaterial();
    void SetDisableOutline(bool disable);

    // --- trigger contacts (items on the ground, damage dealers)
    void AddCollision(Collider& other);
    void RemoveCollider(Collider& collider);

    // --- remote-call bodies (also applied locally by the owner before sending)
    void ReceivedDamageRPC(std::int16_t damage);
    // Tells the screens the character fell, while it is still on the map.
    void Fall();
    void ReceivedBulletDamageRPC(NetBulletData data);
    void AddHealthRPC(std::int16_t amount);
    void SkillHealRPC(std::int16_t amount);
    void ActiveMischiefRPC();
    void DeactiveMischiefRPC();
    void SetActiveSkillRPC(std::uint8_t skillTypeId, std::uint8_t skillLevelId);
    void ActivePrivateSkillRPC(glm::vec2 direction);

    // --- the battle conductor's view of the character
    bool BattleInitiate(int viewId) override { return OnInitiate(viewId, -1); }
    bool BattleInitiateBot(int viewId, HeroType hero, std::uint8_t heroLevel, const std::string& displayName,
                           int healthInit) override;
    int BattlePlayerId() const override { return PlayerId; }
    HeroType BattleHero() const override { return heroType; }
    int BattleHeroLevel() const override { return info.heroLevel; }
    std::string BattleDisplayName() const override { return info.displayName; }
    bool BattleIsDead() const override { return IsDead; }
    void BattleDead() override { Dead(); }
    void BattleVictory() override { OnVictory(); }
    void BattleShowHealthBar(bool visible) override;
    void BattleTakeStreamedHealth() override { takeStreamedHealth = true; }
    // Set by BattleTakeStreamedHealth: the next streamed health replaces a copy's own.
    bool takeStreamedHealth = false;

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void ReportDeath(const DamageSource& source);
    void ShowHeal(std::int16_t amount);
    void ShowDisguise(bool disguised);
    void SetOtherVisualsShown(bool shown);
    IPlayerSkill* Skill() const;
    IPlayerMischief* Mischief() const;
    template <class I>
    I* FindOnCharacter() const;

    std::vector<std::pair<std::string, Ref<BasePlayerComponent>>> myComponents_;  // in registration order
    std::uint64_t healingShown_ = 0;
    int damageImmunity_ = 0;
};

}  // namespace kestrel
