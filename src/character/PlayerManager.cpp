/*
 * Runs a hero on each client: the owner checks a hit, heal, disguise or weapon change, applies it
 * through the same RPC body the copies run, then sends the call to the others. Awake wires the
 * network view, after which OnInitiate gives it an id and starts the registered parts; the view's
 * stream carries movement, animation and health between calls. On the owner a hit that empties
 * health goes on to Dead and ReportDeath, while a copy merely falls. Trigger contacts lead to an
 * item pick-up or to a damage dealer.
 */
#include "character/PlayerManager.h"

#include "battle/GameManager.h"
#include "battle/NetBulletData.h"
#include "character/CharacterLinks.h"
#include "character/CharacterTransformMonitor.h"
#include "character/IDamageDealer.h"
#include "character/IItemOnMap.h"
#include "character/IMapMarker.h"
#include "character/IObjectInMap.h"
#include "character/IPlayerAutoTarget.h"
#include "character/IPlayerGUI.h"
#include "character/IPlayerMischief.h"
#include "character/IPlayerSkill.h"
#include "character/PlayerAnimation.h"
#include "character/PlayerInfrequentUpdates.h"
#include "character/PlayerMoverment.h"
#include "character/SynchAnimationView.h"
#include "data/HeroDataModel.h"
#include "data/HeroesDataConfig.h"
#include "foundation/EnumNames.h"
#include "foundation/Extention.h"
#include "foundation/GameDataMgr.h"
#include "foundation/KestrelConfig.h"
#include "foundation/ObjectPools.h"
#include "foundation/TagContant.h"
#include "foundation/TemplateType.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/net/RealtimeClient.h"
#include "platform/physics/Collider.h"
#include "platform/realtime/NetworkView.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace kestrel {

namespace {

constexpr float kRadToDeg = 57.29578f;

// A property value as a small unsigned number, whatever integer type carried it.
bool ReadByte(const Properties& props, const char* key, std::uint8_t& out) {
    auto it = props.find(key);
    if (it == props.end()) return false;
    const Value& v = it->second;
    long long n = 0;
    if (auto* b = v.Get<std::uint8_t>())
        n = *b;
    else if (auto* s = v.Get<std::int16_t>())
        n = *s;
    else if (auto* i = v.Get<std::int32_t>())
        n = *i;
    else if (auto* l = v.Get<std::int64_t>())
        n = *l;
    else
        return false;
    // Out-of-range numbers are refused, since a plain cast would wrap 300 to 44. On any failure
    // out keeps its old value, so the cleared info in OnInitiate stands.
    if (n < 0 || n > 255) return false;
    out = static_cast<std::uint8_t>(n);
    return true;
}

}  // namespace

void PlayerManager::RegisterRpcs(RealtimeClient& client) {
    // The strings must equal the ones given to NetworkView::RPC by the senders below, such as
    // AddHealth, so a rename has to change both places.
    RpcRegistry& r = client.rpcs();
    r.Register("ReceivedDamageRPC", &PlayerManager::ReceivedDamageRPC);
    r.Register("ReceivedBulletDamageRPC", &PlayerManager::ReceivedBulletDamageRPC);
    r.Register("AddHealthRPC", &PlayerManager::AddHealthRPC);
    r.Register("SkillHealRPC", &PlayerManager::SkillHealRPC);
    r.Register("ActiveMischiefRPC", &PlayerManager::ActiveMischiefRPC);
    r.Register("DeactiveMischiefRPC", &PlayerManager::DeactiveMischiefRPC);
    r.Register("SetActiveSkillRPC", &PlayerManager::SetActiveSkillRPC);
    r.Register("ActivePrivateSkillRPC", &PlayerManager::ActivePrivateSkillRPC);
}

// ---------------------------------------------------------------- lookups

template <class I>
I* PlayerManager::FindOnCharacter() const {
    return gameObject().GetComponentInChildren<I>(true);
}

IPlayerSkill* PlayerManager::Skill() const {
    return FindOnCharacter<IPlayerSkill>();
}
IPlayerMischief* PlayerManager::Mischief() const {
    return FindOnCharacter<IPlayerMischief>();
}

bool PlayerManager::IsMineNetView() const {
    // Asks the view at the moment of the call. IsMine is a stored answer, refreshed in OnInitiate
    // and OnOwnerChanged, so the two can differ until the owner change has been handled.
    NetworkView* view = NetView();
    return view && view->isMine();
}

NetworkView* PlayerManager::NetView() const {
    return gameObject().GetComponent<NetworkView>();
}

std::int32_t PlayerManager::MaxHealth() const {
    if (!heroData || !heroData->StatsOfHero()) return 0;
    return heroData->StatsOfHero()->health;
}

Transform& PlayerManager::TransBody() {
    // The first child is remembered on first use. With no child at all the character's own
    // transform is returned and nothing is stored, a case ShowDisguise has to tell apart.
    if (!transBody && transform().childCount() > 0) transBody = transform().GetChild(0)->gameObject().ref();
    if (GameObject* body = transBody.get()) return body->transform();
    return transform();
}

PlayerAnimation* PlayerManager::AnimationMgr() {
    return GetPlayerComponent<PlayerAnimation>();
}
PlayerMoverment* PlayerManager::MovermentMgr() {
    return GetPlayerComponent<PlayerMoverment>();
}
BasePlayerComponent* PlayerManager::BotMgr() {
    return FindPlayerComponent("PlayerBot");
}

bool PlayerManager::IsMischief() const {
    IPlayerMischief* mischief = Mischief();
    return mischief && mischief->IsActive();
}

std::int32_t PlayerManager::ItemCount(ItemType type) const {
    return CharacterItems::Count(type);
}

// ---------------------------------------------------------------- registry

void PlayerManager::AddPlayerComponentNamed(const std::string& name, BasePlayerComponent* component) {
    if (!component) return;
    // A name whose component has been destroyed is refilled in its old place, so the registration
    // order, in which OnInitiate starts the parts, doesn't shift.
    for (auto& [key, ref] : myComponents_) {
        if (key == name) {
            if (!ref) ref = Ref<BasePlayerComponent>(component);  // the first one is gone
            return;
        }
    }
    myComponents_.emplace_back(name, Ref<BasePlayerComponent>(component));
}

BasePlayerComponent* PlayerManager::FindPlayerComponent(const std::string& name) const {
    for (const auto& [key, ref] : myComponents_) {
        if (key == name) return ref.get();
    }
    return nullptr;
}

// ---------------------------------------------------------------- set-up

void PlayerManager::Awake() {
    NetworkView* view = NetView();
    if (!view) view = &gameObject().AddComponent<NetworkView>();
    view->AddRpcTarget(this);
    // Every client builds the same parts, so the values go in one fixed order.
    Ref<PlayerManager> self(this);
    view->SetObserved(
        [self](NetworkStream& s) {
            // The lambda holds a Ref instead of a plain pointer, so a callback the view still
            // keeps after this component is destroyed does nothing.
            if (!self) return;
            if (auto* m = self->GetPlayerComponent<CharacterTransformMonitor>()) m->OnSerializeWrite(s);
            if (auto* a = self->GetPlayerComponent<SynchAnimationView>()) a->OnSerializeWrite(s);
            if (auto* u = self->GetPlayerComponent<PlayerInfrequentUpdates>()) u->OnSerializeWrite(s);
        },
        [self](NetworkStream& s) {
            if (!self) return;
            // Must follow the same order as the writer above. A part moved in just one of the two
            // lambdas would read values another part had written.
            if (auto* m = self->GetPlayerComponent<CharacterTransformMonitor>()) m->OnSerializeRead(s);
            if (auto* a = self->GetPlayerComponent<SynchAnimationView>()) a->OnSerializeRead(s);
            if (auto* u = self->GetPlayerComponent<PlayerInfrequentUpdates>()) u->OnSerializeRead(s);
        });
    view->OnOwnerChanged.Add([self](int) {
        if (self) self->OnOwnerChanged();
    });
}

void PlayerManager::OnOwnerChanged() {
    const bool mine = IsMineNetView();
    // Before OnInitiate there is nothing to update, as it reads the ownership itself. An equal
    // answer means the view passed between two other clients, which changes nothing here.
    if (!isInitiate || mine == IsMine) return;
    IsMine = mine;
    std::vector<Ref<BasePlayerComponent>> parts;
    // The loop runs over a copy of the list because a part's handler could register another part,
    // and growing myComponents_ would invalidate the iteration.
    for (auto& [name, ref] : myComponents_) parts.push_back(ref);
    for (auto& part : parts) {
        if (part) part->OnOwnerChanged(*this);
    }
    // The old owner's last blow arrived, its death report did not.
    if (IsMine && !IsDead && health <= 0) {
        Dead();
        ReportDeath(DamageSource::Leaver());
    }
}

bool PlayerManager::OnBotInitiate(std::int32_t viewId, const UserInfoInGame& botInfo,
                                  std::int32_t healthInit) {
    // Repeats the guard of OnInitiate so that a second call can't overwrite info and botId of a
    // running bot.
    if (isInitiate) return false;
    info = botInfo;
    // Has to be set before OnInitiate, where IsBot() tests botId > 0. Otherwise the bot's info
    // would be cleared and looked up in the room like a human's.
    botId = viewId;
    return OnInitiate(viewId, healthInit);
}

bool PlayerManager::OnInitiate(std::int32_t viewId, std::int32_t healthInit) {
    if (isInitiate) return false;
    isInitiate = true;
    NetworkView* view = NetView();
    view->SetViewId(viewId);

    IsMine = view->isMine();
    PlayerId = viewId;
    timeScale = timeScaleMoverment = 1;

    if (!IsBot()) {
        info.Clear();
        // Each link may be missing: no client, no room, or an owner who is not in it. The info
        // then stays cleared and the hero still starts.
        RealtimeClient* client = view->client();
        const Room* room = client ? client->currentRoom() : nullptr;
        const Player* owner = room ? room->GetPlayer(view->ownerActorNr()) : nullptr;
        if (owner) {
            const Properties& props = owner->customProperties;
            ReadByte(props, "HeroType", info.heroUsing);
            ReadByte(props, "HeroLevel", info.heroLevel);
            auto name = props.find("DisplayName");
            if (name != props.end()) {
                if (auto* text = name->second.Get<std::string>()) info.displayName = *text;
            }
        }
    }

    GameDataMgr* data = GameDataMgr::Of(world());
    if (data && data->heroesData) {
        heroData = std::make_shared<HeroDataModel>(*data->heroesData->GetHeroData(heroType));
    } else {
        Log::Error("error,hero data is missing ! - {0}", ToString(heroType));
        // An empty model that knows just its type keeps heroData non-null for the parts initiated
        // further down.
        heroData = std::make_shared<HeroDataModel>();
        heroData->heroType = heroType;
    }
    canRotation = false;
    // Comes after heroData is set, because MaxHealth reads it. BattleInitiate passes -1 and so
    // gets the hero's maximum, while a value such as 350 is taken as it is.
    health = healthInit < 1 ? MaxHealth() : healthInit;

    if (KestrelConfig* config = KestrelConfig::Of(world())) damageOutsizeMap = config->DAMAGE_OUTLINE_MAP;
    IPlayerSkill* skill = Skill();
    // A skill without direct input ignores the aim: ActivePrivateSkill then swaps the given
    // direction for the hero's facing.
    skillOnlyFollowPlayer = skill && !skill->IsUseDirectInput();

    Log::Info("Initiate success :{0} component", myComponents_.size());
    // A part's OnInitiate may register more parts; those are initiated by their own code.
    std::vector<Ref<BasePlayerComponent>> parts;
    for (auto& [name, ref] : myComponents_) parts.push_back(ref);
    for (auto& part : parts) {
        if (part) part->OnInitiate(*this);
    }

    // Runs on each client, not just the owner's. The brain is created after the loop above has
    // finished, so it is initiated here by hand; registering it under this name lets BotMgr find
    // it.
    if (IsBot() && !BotMgr()) {
        auto& factory = CharacterLinks::Of(world()).createBot;
        if (BasePlayerComponent* bot = factory ? factory(*this) : nullptr) {
            bot->OnInitiate(*this);
            AddPlayerComponentNamed("PlayerBot", bot);
        }
    }

    if (GameObject* marker = mapMarker.get()) {
        marker->SetActive(true);
        if (auto* m = marker->GetComponentInChildren<IMapMarker>(true)) m->OnInitiate(*this);
    }

    if (IsMineNotBot()) {
        {
            // The battle and the local-hero listeners are told before the starting items are
            // added, so that whatever they attach to OnUpdateItemUI hears the counts AddItem
            // reports.
            if (GameManager* battle = GameManager::Of(world())) battle->Initiate(*this);
        }
        CharacterLinks::Of(world()).OnLocalHeroInitiate.Invoke(*this);
        KestrelConfig* config = KestrelConfig::Of(world());
        int count = config ? config->HEALTH_ITEM_DEFAULT : 0;
        // Each round adds one health pack and one disguise, so a default of 2 makes four AddItem
        // calls.
        for (int i = 0; i < count; ++i) {
            AddItem(ItemType::hp);
            AddItem(ItemType::mischief);
        }
    }

    LookTarget(glm::vec3(0.0f));
    return true;
}

// ---------------------------------------------------------------- health

bool PlayerManager::CanReceiveDamage(std::int16_t fromId) const {
    // Refusing on copies leaves one client to decide each hit. A dealer can't hurt itself, and a
    // character marked dead takes nothing more.
    return IsMineNetView() && fromId != PlayerId && !IsDead;
}

bool PlayerManager::ReceivedDamage(const DamageSource& source, std::int16_t damage) {
    if (!CanReceiveDamage(source.dealerId)) return false;
    // The disguise comes off before the immunity test, so a blocked hit still uncovers the hero. A
    // blocked hit also returns true: the result says that the hit was handled here, not that
    // health went down.
    if (IsMischief()) DeactiveMischief();
    if (IsDamageImmune()) {
        OnDamageBlocked.Invoke(source);
        return true;
    }
    ReceivedDamageRPC(damage);
    OnDamageTaken.Invoke(source, damage);
    // The amount is sent, not the health that remains, so each copy does its own subtraction.
    if (NetworkView* view = NetView()) view->RPC("ReceivedDamageRPC", ReceiverGroup::Others, damage);
    if (health <= 0) {
        Dead();
        ReportDeath(source);
    }
    return true;
}

void PlayerManager::ReceivedBulletDamage(std::int16_t damage, std::int16_t masterId,
                                         std::int16_t bulletIndex) {
    if (!CanReceiveDamage(masterId)) return;
    if (IsMischief()) {
        // A bullet only knocks the disguise off.
        DeactiveMischief();
        // The hit ends here with no damage call sent; the copies hear of it through
        // DeactiveMischiefRPC alone. In ReceivedDamage a disguised hero loses the disguise and the
        // health.
        return;
    }
    // The index tells the weapon: 1003 is reported as shortgun and 12 as longGun.
    const DamageSource source = DamageSource::Weapon(
        masterId, bulletIndex >= kFirstPelletId ? CommonSkillType::shortgun : CommonSkillType::longGun);
    if (IsDamageImmune()) {
        OnDamageBlocked.Invoke(source);
        return;
    }
    Log::Info("Receive bullet: damage:{0}-master:{1}-index:{2}", damage, masterId, bulletIndex);
    ReceivedDamageRPC(damage);
    OnDamageTaken.Invoke(source, damage);
    if (health <= 0) {
        Dead();
        ReportDeath(source);
    }
    // The whole bullet is sent, so each copy can look up the shooter and have the bullet
    // destroyed. The owner has run just the damage part above.
    if (NetworkView* view = NetView()) {
        view->RPC("ReceivedBulletDamageRPC", ReceiverGroup::Others,
                  NetBulletData{damage, masterId, bulletIndex});
    }
}

void PlayerManager::ReceivedDamageRPC(std::int16_t damage) {
    const bool fell = CharacterVitals::TakeDamage(damage);
    // Shows the hit as it was sent, not the health really lost: 200 against a hero with 50 left is
    // still shown as -200.
    CharacterLinks::Of(world()).OnDamageNumber.Invoke(*this, -static_cast<std::int32_t>(damage));
    if (PlayerAnimation* animation = AnimationMgr(); animation && damage > 0) animation->Hit();
    if (fell) {
        // Fall has to come before the object is switched off, as it does nothing for an inactive
        // one.
        Fall();
        gameObject().SetActive(false);
    }
    OnUpdateHealthUI.Invoke(health);
}

void PlayerManager::ReceivedBulletDamageRPC(NetBulletData data) {
    ReceivedDamageRPC(data.damage);
    auto& getPlayer = CharacterLinks::Of(world()).getPlayer;
    PlayerManager* shooter = nullptr;
    // When the getPlayer link is set, its answer is final: a null from it is not tried again with
    // the GameManager.
    if (getPlayer) {
        shooter = getPlayer(data.masterId);
    } else {
        if (GameManager* battle = GameManager::Of(world())) {
            shooter = dynamic_cast<PlayerManager*>(battle->GetPlayer(data.masterId));
        }
    }
    // The shooter may be unknown on this client. The damage has been applied by then, and just the
    // bullet's removal is skipped.
    if (!shooter) return;
    if (IPlayerSkill* skill = shooter->Skill()) skill->DestroyBullet(data.bulletId);
}

void PlayerManager::ReportDeath(const DamageSource& source) {
    // The callers have passed an ownership check and have called Dead first, so the death is
    // reported from the owning client, after the effects.
    CharacterLinks::Of(world()).OnDeadReport.Invoke(source.dealerId, static_cast<std::int16_t>(PlayerId));
    if (GameManager* battle = GameManager::Of(world())) battle->OnDeadHandle(source, PlayerId);
}

bool PlayerManager::BattleInitiateBot(int viewId, HeroType hero, std::uint8_t heroLevel,
                                      const std::string& displayName, int healthInit) {
    UserInfoInGame botInfo;
    botInfo.heroUsing = static_cast<std::uint8_t>(hero);
    botInfo.heroLevel = heroLevel;
    botInfo.displayName = displayName;
    return OnBotInitiate(viewId, botInfo, healthInit);
}

void PlayerManager::BattleShowHealthBar(bool visible) {
    if (auto* gui = FindOnCharacter<IPlayerGUI>()) gui->IsVisible(visible);
}

void PlayerManager::AddHealth(std::int16_t amount) {
    if (!IsMineNetView()) return;
    // The body checks the ownership itself, so the pack ApplyItem has already taken on the owner
    // is not taken a second time.
    AddHealthRPC(amount);
    if (NetworkView* view = NetView()) view->RPC("AddHealthRPC", ReceiverGroup::Others, amount);
}

void PlayerManager::AddHealthRPC(std::int16_t amount) {
    // A copy mirrors the health pack its owner used (the owner's ApplyItem sends only the heal).
    if (!IsMineNetView()) CharacterItems::Use(ItemType::hp);
    CharacterVitals::Heal(amount, MaxHealth());
    ShowHeal(amount);
}

std::int16_t PlayerManager::HealBySkill(std::int16_t amount) {
    if (!IsMineNetView() || IsDead || amount <= 0) return 0;
    // With a maximum of 1000 and health at 900, a heal of 200 becomes 100. That clipped amount is
    // what gets sent and returned, so the copies show the same number. The max guards against
    // health above the maximum, which would make the room negative.
    const std::int32_t room = std::max(0, MaxHealth() - health);
    const auto added = static_cast<std::int16_t>(std::min<std::int32_t>(amount, room));
    if (added <= 0) return 0;
    SkillHealRPC(added);
    if (NetworkView* view = NetView()) view->RPC("SkillHealRPC", ReceiverGroup::Others, added);
    return added;
}

void PlayerManager::SkillHealRPC(std::int16_t amount) {
    CharacterVitals::Heal(amount, MaxHealth());
    ShowHeal(amount);
}

void PlayerManager::AddDamageImmunity(int delta) {
    // A count lets immunities overlap: after +1, +1 and -1 the hero is still immune. Stopping at
    // zero keeps a surplus release from cancelling the next immunity.
    damageImmunity_ = std::max(0, damageImmunity_ + delta);
}

void PlayerManager::ShowHeal(std::int16_t amount) {
    OnUpdateHealthUI.Invoke(health);
    CharacterLinks::Of(world()).OnHealNumber.Invoke(*this, amount);

    // The effect is spawned on the first heal, kept as a child and then just shown and hidden.
    // Without a pool the heal works and shows no effect.
    if (!objFxHealing) {
        ObjectPools* pools = ObjectPools::Of(world());
        if (GameObject* fx = pools ? pools->SpawnObject(TemplateType::fx_healing) : nullptr) {
            fx->transform().SetParent(&transform(), false);
            fx->transform().SetLocalPosition(glm::vec3(0.0f));
            fx->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
            objFxHealing = fx->ref();
        }
    }
    if (GameObject* fx = objFxHealing.get()) {
        fx->SetActive(true);
        // Only the last heal's timer hides it, so a second heal shows its full time.
        std::uint64_t shown = ++healingShown_;
        Ref<PlayerManager> self(this);
        Extention::DelayCall(*this, kHealingEffectSeconds, [self, shown] {
            // For heals at 0 s and 1 s, the first timer fires at 1.5 s, finds the counter moved on
            // and leaves the effect alone; the second hides it at 2.5 s.
            if (!self || self->healingShown_ != shown) return;
            if (GameObject* effect = self->objFxHealing.get()) effect->SetActive(false);
        });
    }
}

void PlayerManager::Dead() {
    if (!CharacterVitals::MarkDead()) return;
    if (GameObject* marker = mapMarker.get()) kestrel::Destroy(*marker);
    OnDeadEvent.Invoke();
    SetOutsideMap(false);
    ObjectPools* pools = ObjectPools::Of(world());
    // The effect is placed at the hero's position instead of under the hero, whose own object is
    // switched off at the end of this method.
    if (GameObject* fx = pools ? pools->SpawnObject(TemplateType::player_dead, GetPosition()) : nullptr) {
        pools->DespawnObject(*fx, kDeadEffectSeconds);
    }
    Fall();
    gameObject().SetActive(false);
}

void PlayerManager::Fall() {
    // After a killing hit ReceivedDamageRPC has already announced the fall and switched the object
    // off, so the call from Dead ends here and the listeners hear of it once.
    if (!gameObject().activeSelf()) return;  // already gone from the map
    CharacterLinks::Of(world()).OnHeroFallen.Invoke(*this);
}

void PlayerManager::OnVictory() {
    CharacterVitals::ReturnToMap();
    // A zero movement scale makes CanMove false, so UpdateMoverment ignores further input.
    timeScale = timeScaleMoverment = 0;
    canRotation = true;
    // Marks the winner dead without going through Dead, so there is no death event, effect or
    // report. CanReceiveDamage then refuses later hits, and streamed health is no longer taken
    // over.
    IsDead = true;
    if (auto* gui = FindOnCharacter<IPlayerGUI>()) gui->IsVisible(false);
    if (PlayerAnimation* animation = AnimationMgr()) animation->Victory();
    for (auto& [name, ref] : myComponents_) {
        if (ref) ref->SetEnabled(false);
    }
    if (IsMischief()) DeactiveMischief();
    SetEnabled(false);
}

void PlayerManager::SetOutsideMap(bool outside) {
    if (outside) {
        CharacterVitals::LeaveMap();
        // The first zone hit lands at once on leaving, and Update deals the later ones. If it
        // kills, Dead calls this method again with false, so ReturnToMap has run before the next
        // line.
        ReceivedDamage(DamageSource::Zone(), damageOutsizeMap);
        if (IsMineNotBot()) CharacterLinks::Of(world()).OnZoneWarning.Invoke(*this);
    } else {
        CharacterVitals::ReturnToMap();
    }
}

void PlayerManager::Update() {
    // Copies don't count zone time; they receive the owner's hits as remote calls.
    if (!IsMine || !IsOutsideMap) return;
    if (CharacterVitals::TickOutside(world().time().deltaTime))
        ReceivedDamage(DamageSource::Zone(), damageOutsizeMap);
}

// ---------------------------------------------------------------- items

bool PlayerManager::CanTakeItem(ItemType type) const {
    return CharacterItems::CanTake(type);
}

void PlayerManager::AddItem(ItemType type) {
    Log::Info("Add item :{0}", ToString(type));
    // Reached on copies too, because the pick-up callback in AddCollision doesn't check the
    // ownership. AddHealthRPC and ActiveMischiefRPC later take the item off a copy again. Just the
    // owner reports the count to the UI.
    const std::int32_t count = CharacterItems::Add(type);
    if (IsMine) OnUpdateItemUI.Invoke(type, count);
}

void PlayerManager::ApplyItem(ItemType type) {
    // Use both tests for the item and takes it, so a refusal leaves the hero unchanged and sends
    // nothing.
    if (!CharacterItems::Use(type)) return;
    const std::int32_t count = CharacterItems::Count(type);
    if (type == ItemType::mischief)
        ActiveMischief();
    else if (type == ItemType::hp)
        AddHealth(kHealthPerItem);
    if (IsMine) OnUpdateItemUI.Invoke(type, count);
}

void PlayerManager::ActiveMischief() {
    if (!IsMineNetView()) return;
    ActiveMischiefRPC();
    if (NetworkView* view = NetView()) view->RPC("ActiveMischiefRPC", ReceiverGroup::Others);
}

void PlayerManager::DeactiveMischief() {
    if (!IsMineNetView()) return;
    DeactiveMischiefRPC();
    if (NetworkView* view = NetView()) view->RPC("DeactiveMischiefRPC", ReceiverGroup::Others);
}

void PlayerManager::ActiveMischiefRPC() {
    if (!IsMineNetView()) CharacterItems::Use(ItemType::mischief);  // as for the health pack
    if (IPlayerMischief* mischief = Mischief()) mischief->OnActive();
    ShowDisguise(true);
}

void PlayerManager::DeactiveMischiefRPC() {
    if (IPlayerMischief* mischief = Mischief()) mischief->OnDeactive();
    ShowDisguise(false);
}

void PlayerManager::ShowDisguise(bool disguised) {
    if (transBody || transform().childCount() > 0) {
        Transform& body = TransBody();
        // When no separate body exists, TransBody gives the character's own transform. Switching
        // that off would disable the whole character, so it is left on.
        if (&body != &transform()) body.gameObject().SetActive(!disguised);
    }
    if (GameObject* other = otherRenders.get()) other->SetActive(!disguised);
    if (auto* gui = FindOnCharacter<IPlayerGUI>()) gui->IsMischief(disguised);
}

// ---------------------------------------------------------------- weapons and skills

void PlayerManager::UseSkill(CommonSkillType skillType, CommonSkillLevel, glm::vec2 direction) {
    if (!IsMineNetView()) return;
    // Attacking gives the disguise away, whichever weapon or skill is used.
    if (IsMischief()) DeactiveMischief();
    OnCurrentSkillBegin.Invoke();
    if (skillType != CommonSkillType::default_skill) {
        ActiveCommonSkill(skillType, direction);
        return;
    }
    // A zero direction means that no aim was given. The facing is the fallback, and an auto-target
    // replaces it when there is one.
    if (direction == glm::vec2(0.0f)) {
        direction = GetForward2D();
        if (auto* autoTarget = FindOnCharacter<IPlayerAutoTarget>()) {
            if (auto target = autoTarget->TargetPosition()) {
                glm::vec3 toTarget = *target - GetPosition();
                glm::vec2 flat(toTarget.x, toTarget.z);
                // A target offset of (3, 5, 4) flattens to (3, 4) and gives (0.6, 0.8). A target
                // directly above or below has length 0, which can't be normalised, so the facing
                // is kept.
                if (glm::length(flat) > 0) direction = glm::normalize(flat);
            }
        }
    }
    ActivePrivateSkill(direction);
}

void PlayerManager::ActivePrivateSkill(glm::vec2 direction) {
    if (!IsMineNetView()) return;
    if (skillOnlyFollowPlayer) direction = GetForward2D();
    ActivePrivateSkillRPC(direction);
    IPlayerSkill* skill = Skill();
    if (auto* gui = FindOnCharacter<IPlayerGUI>(); gui && skill) gui->SetCooldown(skill->GetCooldown());
}

void PlayerManager::ActivePrivateSkillRPC(glm::vec2 direction) {
    FollowDirection(direction);
    // Despite its name, true means locked, as LockRotation() returns this field. The body is
    // turned first and the lock set after; OnSkillEnd clears it.
    canRotation = true;
    if (IPlayerSkill* skill = Skill()) skill->OnActivePrivateSkill(direction);
}

void PlayerManager::ActiveCommonSkill(CommonSkillType type, glm::vec2 direction) {
    canRotation = true;
    if (IPlayerSkill* skill = Skill()) skill->OnActiveCommonSkill(type, direction);
}

void PlayerManager::OnSkillEnd() {
    canRotation = false;
    // Returns to full speed, whatever value SetTimeScaleMoverment gave during the skill.
    timeScaleMoverment = 1;
    OnCurrentSkillEnd.Invoke();
}

void PlayerManager::SetActiveSkill(CommonSkillType type, CommonSkillLevel level) {
    if (!IsMineNetView()) return;
    auto typeId = static_cast<std::uint8_t>(type);
    auto levelId = static_cast<std::uint8_t>(level);
    // The owner goes through the same byte check as the copies. The sound and OnSkillActived below
    // are not part of that body, so they stay on the owner's client.
    SetActiveSkillRPC(typeId, levelId);
    if (NetworkView* view = NetView()) view->RPC("SetActiveSkillRPC", ReceiverGroup::Others, typeId, levelId);
    if (!IsBot()) CharacterLinks::Of(world()).OnPickUpSound.Invoke(*this);
    OnSkillActived.Invoke(type, level);
}

void PlayerManager::SetActiveSkillRPC(std::uint8_t skillTypeId, std::uint8_t skillLevelId) {
    auto type = FromValue<CommonSkillType>(skillTypeId);
    auto level = FromValue<CommonSkillLevel>(skillLevelId);
    // The bytes may come from another client, so they are checked before being used as enums. On
    // an unknown value the current weapon stays.
    if (!type || !level) {
        Log::Error("Unknown weapon {0} of grade {1} for player {2}", skillTypeId, skillLevelId, PlayerId);
        return;
    }
    if (IPlayerSkill* skill = Skill()) skill->SetActiveSkill(*type, *level);
    if (PlayerAnimation* animation = AnimationMgr()) animation->ChangeBehaviour(*type);
}

void PlayerManager::AllSkillIsLocked(bool locked) {
    OnSkillsLocked.Invoke(locked);
}

// ---------------------------------------------------------------- movement and facing

void PlayerManager::UpdateMoverment(glm::vec2 direction) {
    if (!CanMove()) return;
    if (PlayerMoverment* movement = MovermentMgr()) movement->Moverment(direction);
    if (PlayerAnimation* animation = AnimationMgr()) animation->Moverment(direction);
}

void PlayerManager::FollowJoystickShoot(glm::vec2 direction) {
    canRotation = true;
    if (PlayerMoverment* movement = MovermentMgr()) movement->Rotation(direction);
}

void PlayerManager::FollowAngle(float degrees) {
    TransBody().SetLocalRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)));
}

void PlayerManager::FollowDirection(glm::vec2 direction) {
    // The arguments are x first because the angle is measured from world z, which the vector
    // carries in y: (0, 1) gives 0 degrees and (1, 0) gives 90.
    FollowAngle(std::atan2(direction.x, direction.y) * kRadToDeg);
}

void PlayerManager::FollowDirection(glm::vec3 forward) {
    Transform& body = TransBody();
    body.LookAt(body.position() + forward);
}

void PlayerManager::LookTarget(glm::vec3 position) {
    Transform& body = TransBody();
    // Taking the body's own height for the target keeps the hero from tilting up or down.
    glm::vec3 target(position.x, body.position().y, position.z);
    body.LookAt(target);
}

glm::vec3 PlayerManager::GetForward3D() {
    return TransBody().forward();
}

glm::vec2 PlayerManager::GetForward2D() {
    glm::vec3 f = GetForward3D();
    return {f.x, f.z};
}

glm::vec3 PlayerManager::GetPosition() const {
    return transform().position();
}

glm::vec2 PlayerManager::GetPosition2D() const {
    glm::vec3 p = GetPosition();
    return {p.x, p.z};
}

void PlayerManager::SetPosition(float x, float z) {
    glm::vec3 p = GetPosition();
    // Keeps the current height, since the caller gives ground coordinates only.
    transform().SetPosition({x, p.y, z});
}

// ---------------------------------------------------------------- concealment

void PlayerManager::OnEnterGrass(Collider& collider) {
    if (auto* object = collider.gameObject().GetComponent<IObjectInMap>()) object->EnableEffect();
}

void PlayerManager::OnExitGrass(Collider& collider) {
    if (auto* object = collider.gameObject().GetComponent<IObjectInMap>()) object->DisableEffect();
}

void PlayerManager::IsInOtherSensor(bool seen) {
    if (CharacterConcealment::SetSeen(seen)) DoUninvisible();
}

void PlayerManager::SetOtherVisualsShown(bool shown) {
    if (GameObject* other = otherRenders.get()) other->SetActive(shown);
    if (GameObject* marker = mapMarker.get()) marker->SetActive(shown);
}

void PlayerManager::DoInvisible() {
    if (!CharacterConcealment::CanHide()) return;
    bool localHuman = IsMineNotBot();
    for (auto& mat : matParams) mat.Invisible(localHuman);
    OnInvisibleEvent.Invoke(true);
    // A bot owned by this client counts as another character here, so its extra visuals and marker
    // are hidden as well. The local player's hero keeps both.
    if (!localHuman) {
        Log::Info("Other Hide map maker");
        SetOtherVisualsShown(false);
    }
    CharacterConcealment::Hide();
}

void PlayerManager::DoUninvisible() {
    CharacterConcealment::Reveal();
    Ref<PlayerManager> self(this);
    Extention::DelayCall(*this, kUninvisibleDelay, [self] {
        // The concealment state changes at once and the visuals follow 0.15 s later. A hero
        // revealed at 0 s and hidden again at 0.1 s is invisible when the timer fires, so its
        // hidden look is left alone.
        if (!self || self->isInvisible) return;
        self->ResetMaterial();
        self->OnInvisibleEvent.Invoke(false);
        if (!self->IsMineNotBot()) self->SetOtherVisualsShown(true);
    });
}

void PlayerManager::ResetMaterial() {
    bool localHuman = IsMineNotBot();
    for (auto& mat : matParams) mat.ResetMat(localHuman);
}

void PlayerManager::SetDisableOutline(bool disable) {
    for (auto& outline : outlines) {
        if (Component* c = outline.get()) c->SetEnabled(!disable);
    }
}

// ---------------------------------------------------------------- trigger contacts

void PlayerManager::OnTriggerEnter(Collider& other) {
    AddCollision(other);
}

void PlayerManager::AddCollision(Collider& other) {
    // Colliders destroyed during contact leave empty Refs behind, which are dropped here so that
    // the list holds live contacts.
    std::erase_if(listColliders, [](const Ref<Collider>& c) { return !c; });
    for (auto& c : listColliders) {
        // A contact already listed is ignored, so a repeated enter can't take an item or deal
        // damage twice.
        if (c.get() == &other) return;
    }
    if (other.CompareTag(TagContant::ITEM_ON_MAP)) {
        // Listed before the item is examined, so that even a refused item is found by
        // OnTriggerExit and gets its Dispose call.
        listColliders.emplace_back(&other);
        IItemOnMap* item = other.gameObject().GetComponentInChildren<IItemOnMap>(true);
        if (!item || !item->CanTake()) return;
        ItemType type = item->GetItemType();
        Ref<PlayerManager> self(this);
        // Types above 3 are carried items checked by CanTakeItem; 3 and below are weapons, which
        // the skill part judges by type and level.
        if (static_cast<int>(type) > 3) {
            if (CanTakeItem(type)) {
                item->StartTake(*this, [self, type] {
                    if (self) self->AddItem(type);
                });
                return;
            }
        } else {
            IPlayerSkill* skill = Skill();
            CommonSkillType skillType = item->GetSkillType();
            CommonSkillLevel level = item->GetSkillLevel();
            if (skill && skill->CheckSkillTake(skillType, level)) {
                item->StartTake(*this, [self, skillType, level] {
                    // Ownership is tested when the take completes, not when it starts. Other
                    // clients get the weapon through SetActiveSkillRPC.
                    if (self && self->IsMineNetView()) self->SetActiveSkill(skillType, level);
                });
                return;
            }
        }
        item->DoNotTake(true, IsMineNotBot());
        return;
    }
    if (other.CompareTag(TagContant::DEAL_DAMAGE)) {
        IDamageDealer* dealer = other.gameObject().GetComponentInChildren<IDamageDealer>(true);
        if (dealer && dealer->GetMasterId() != PlayerId) {
            // Listed before DealDamage, so a RemoveCollider made during that call can find the
            // entry. A character's own dealer is neither listed nor run.
            listColliders.emplace_back(&other);
            dealer->DealDamage(*this);
        }
    }
}

void PlayerManager::OnTriggerExit(Collider& other) {
    auto it = std::find_if(listColliders.begin(), listColliders.end(),
                           [&](const Ref<Collider>& c) { return c.get() == &other; });
    // Only items are removed on exit. A damage dealer stays listed, so entering it again has no
    // effect until RemoveCollider is called or its collider is destroyed.
    if (it == listColliders.end() || !other.CompareTag(TagContant::ITEM_ON_MAP)) return;
    if (auto* item = other.gameObject().GetComponentInChildren<IItemOnMap>(true)) item->Dispose(*this);
    listColliders.erase(it);
}

void PlayerManager::RemoveCollider(Collider& collider) {
    // Forgetting a contact lets the same collider count as new the next time it enters.
    auto it = std::find_if(listColliders.begin(), listColliders.end(),
                           [&](const Ref<Collider>& c) { return c.get() == &collider; });
    if (it == listColliders.end()) {
        Log::Error("Missing Collider for remove from player");
        return;
    }
    listColliders.erase(it);
    Log::Info("remove collider :{0}", collider.gameObject().name);
}

}  // namespace kestrel
