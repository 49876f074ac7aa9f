/*
 * Lays out the battle's items, keeps them the same on each client, and removes or adds them as
 * they are taken or dropped. The master builds one layout from the lands' slots, spawns it and
 * sends it as JSON to the actors passed to RaiseEventTo; the others spawn from that text. dicItem
 * maps ids to live items, and ids are derived alike everywhere, so later messages need only the
 * number. Layout items sleep until the game starts, while drops from the dead are live at once.
 */
#include "arena/SpawnItemOnMap.h"

#include "battle/GameManager.h"
#include "battle/IBattleCharacter.h"
#include "battle/LandItemPositions.h"
#include "battle/NetEventIDs.h"
#include "battle/RaiseEventCustom.h"
#include "character/CharacterLinks.h"
#include "character/PlayerManager.h"
#include "foundation/EnumNames.h"
#include "foundation/ObjectPools.h"
#include "foundation/TemplateType.h"
#include "foundation/Util.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/realtime/NetworkView.h"
#include "platform/realtime/RealtimeSystem.h"
#include "platform/tween/TweenSystem.h"

#include <fmt/format.h>

#include <cmath>

namespace kestrel {

namespace {

// Common is listed twice, so it comes up twice as often as silver or gold.
constexpr CommonSkillLevel kLayoutGrades[] = {CommonSkillLevel::common, CommonSkillLevel::common,
                                              CommonSkillLevel::silver, CommonSkillLevel::gold};
constexpr ItemType kSetTypes[] = {ItemType::shortgun, ItemType::longGun, ItemType::boom};

// Packs kind and grade into one key, so kind 2 at grade 3 gives 23. Keys stay distinct while
// grades are below 10.
int ListKey(ItemType type, CommonSkillLevel level) { return static_cast<int>(type) * 10 + static_cast<int>(level); }

}  // namespace

// The names must match the strings passed to RPC in OnTakeHandle and SpawnItemWhenDie.
void SpawnItemOnMap::RegisterRpcs(RealtimeClient& client) {
    client.rpcs().Register("TakeItemRPC", &SpawnItemOnMap::TakeItemRPC);
    client.rpcs().Register("SpawnDieItemRPC", &SpawnItemOnMap::SpawnDieItemRPC);
}

// Drop ids are negative, so they never meet layout ids, which start at 1. Player 7 gets -15 for k
// 0 and -16 for k 1. The modulo keeps the lowest id at -32000, which still fits the 16 bits
// TakeItemRPC sends.
int SpawnItemOnMap::DropItemId(int playerId, int k) { return -(1 + 2 * (std::abs(playerId) % 16000) + k); }

SpawnItemOnMap* SpawnItemOnMap::Of(World& world) {
    return world.FindObjectOfType<SpawnItemOnMap>(true);
}

RealtimeClient* SpawnItemOnMap::Client() const {
    auto* system = world().GetSystem<RealtimeSystem>();
    return system ? &system->client() : nullptr;
}

// The view id is a fixed constant, so RPCs sent from one client reach the same spawner on the
// others.
void SpawnItemOnMap::Awake() {
    auto* view = gameObject().GetComponent<NetworkView>();
    if (!view) view = &gameObject().AddComponent<NetworkView>();
    view->AddRpcTarget(this);
    view->SetViewId(kSceneViewId);
    if (RealtimeClient* client = Client()) {
        RegisterRpcs(*client);
        client->AddListener(this);
    }
}

// The client was given a plain pointer to this component, so it has to be taken off the list
// before the component goes.
void SpawnItemOnMap::OnDestroy() {
    if (RealtimeClient* client = Client()) client->RemoveListener(this);
}

void SpawnItemOnMap::Start() {
    // Every client shuffles its lands' slots as they come up; only the master lays out.
    for (GameObject* root : gameObject().scene().GetRootGameObjects()) {
        for (LandItemPositions* land : root->GetComponentsInChildren<LandItemPositions>(true)) {
            // A land without slots has nothing to hand out and is left out of the layout.
            if (land->itemPostions.empty()) continue;
            Util::shuffle(Util::rng(world()), land->itemPostions);
            AddOnceLand(*land);
        }
    }
    StartRoutine(LayoutRoutine());
}

// Does nothing except on the master. Calling it twice for one land is harmless, because a known
// land is not added again.
void SpawnItemOnMap::AddOnceLand(LandItemPositions& land) {
    RealtimeClient* client = Client();
    if (!client || !client->isMasterClient()) return;
    for (auto& known : listLandPositions) {
        if (known.get() == &land) return;
    }
    listLandPositions.emplace_back(&land);
}

// Each land gets 4 grades times 3 weapon kinds, 12 items in all: 6 common, 3 silver and 3 gold.
// Every item draws the next slot, and because the slots were shuffled in Start, the fixed order
// here still scatters them.
std::vector<ItemData> SpawnItemOnMap::MakeLayout(const std::vector<LandItemPositions*>& lands) {
    std::vector<ItemData> layout;
    for (LandItemPositions* land : lands) {
        for (CommonSkillLevel grade : kLayoutGrades) {
            for (ItemType type : kSetTypes) {
                layout.push_back({static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(grade), land->GetNext()});
            }
        }
    }
    return layout;
}

// Master only. Waits for the first land, so lands added after that moment are not part of the
// layout. The text is kept in json for actors that ask later, and those who asked too early are
// served at the end.
Routine SpawnItemOnMap::LayoutRoutine() {
    RealtimeClient* client = Client();
    if (!client || !client->isMasterClient()) co_return;
    co_await Until([this] { return !listLandPositions.empty(); });
    std::vector<LandItemPositions*> lands;
    for (auto& land : listLandPositions) {
        if (LandItemPositions* l = land.get()) lands.push_back(l);
    }
    listItemData = MakeLayout(lands);
    json = nlohmann::json(ObjectItems{listItemData}).dump();
    Log::Info("Item layout: {0}", json);
    SpawnLayout();
    for (int actor : pendingActors_) RaiseEventTo(actor);
    pendingActors_.clear();
}

// An actor that asks before the layout exists is queued and served by LayoutRoutine.
void SpawnItemOnMap::RaiseEventTo(int actorNumber) {
    RealtimeClient* client = Client();
    if (!client) return;
    if (json.empty()) {
        // The layout follows as soon as it is made.
        pendingActors_.push_back(actorNumber);
        return;
    }
    RaiseEventCustom::SendEvent(*client, NetEventIDs::SPAWN_ITEMS, Value(json), {actorNumber});
}

void SpawnItemOnMap::OnEvent(const EventData& event) {
    if (event.code != NetEventIDs::SPAWN_ITEMS) return;
    RealtimeClient* client = Client();
    const Room* room = client ? client->currentRoom() : nullptr;
    // Only the master's layout counts; without this check any actor could put a different set of
    // items on this client.
    if (!room || event.sender != room->masterClientId) {
        Log::Warning("Item layout from actor {0}, who is not the master, ignored", event.sender);
        return;
    }
    // Content that is not a string becomes an empty text, which ReceiveLayout reports and drops.
    const auto* text = event.content.Get<std::string>();
    ReceiveLayout(text ? *text : std::string());
}

// A layout is accepted once, as a second one would spawn the items twice. Text that cannot be
// parsed leaves layoutSpawned_ unset, so a later good layout can still be used.
void SpawnItemOnMap::ReceiveLayout(const std::string& text) {
    if (text.empty()) {
        Log::Error("Json item on map is empty!");
        return;
    }
    if (layoutSpawned_) {
        Log::Warning("Item layout received again, ignored");
        return;
    }
    try {
        listItemData = json::FromJsonText<ObjectItems>(text).listItemData;
    } catch (const std::exception& e) {
        Log::Error("Item layout could not be read: {0}", e.what());
        return;
    }
    SpawnLayout();
}

// Common path for layout items and drops. Returns null when the template lacks an ItemOnMap, after
// handing the object back to the pool.
ItemOnMap* SpawnItemOnMap::SpawnOne(ItemType type, CommonSkillLevel level, glm::vec3 at, int id, bool active) {
    const Template* tmpl = nullptr;
    ObjectPools* pools = ObjectPools::Of(world());
    // The pools' template is used only when they have item configs; otherwise the built-in one
    // from ItemOnMap steps in.
    if (pools && pools->itemConfigs) tmpl = pools->GetTemplate(TemplateType::item_on_map);
    if (!tmpl) tmpl = &ItemOnMap::ItemTemplate();
    GameObject& object = world().pools().Spawn(*tmpl, at, glm::quat(1, 0, 0, 0));
    object.transform().SetLocalScale(glm::vec3(1.0f));
    ItemOnMap* item = object.GetComponent<ItemOnMap>();
    if (!item) {
        Log::Error("Item template has no item component");
        world().pools().Despawn(object);
        return nullptr;
    }
    item->CachePool(world().pools());
    // A reused item may still carry the handler from its last spawn, and without clearing it one
    // pick-up would be reported more than once.
    item->OnTakeDone.Clear();
    Ref<SpawnItemOnMap> self(this);
    item->OnTakeDone.Add([self](ItemOnMap& taken, PlayerManager& taker) {
        if (SpawnItemOnMap* spawner = self.get()) spawner->OnTakeHandle(taken, taker);
    });
    item->InitType(type, level);
    item->itemId = id;
    object.SetActive(active);
    // An id already present keeps its entry. Ungraded items stay out of dicItemList, since that
    // list serves only to dim weapons.
    if (!dicItem.count(id)) dicItem.emplace(id, Ref<ItemOnMap>(item));
    if (level > CommonSkillLevel::none) dicItemList[ListKey(type, level)].emplace_back(item);
    return item;
}

// The id is the index plus one, so clients holding the same list agree on ids without sending
// them. The catch sits inside the loop: one failing item is skipped and the rest keep their
// numbers.
void SpawnItemOnMap::SpawnLayout() {
    layoutSpawned_ = true;
    for (std::size_t i = 0; i < listItemData.size(); ++i) {
        const ItemData& data = listItemData[i];
        try {
            SpawnOne(static_cast<ItemType>(data.type), static_cast<CommonSkillLevel>(data.level),
                     Util::toVector3(data.position, POSITION_Y), static_cast<int>(i) + 1, false);
        } catch (const std::exception& e) {
            Util::Loged(e);
        }
    }
    AfterLayout();
}

// Items are woken at once if the game is already running, as for a client that joins late, and
// otherwise on OnGameStart. Without a GameManager they stay inactive.
void SpawnItemOnMap::AfterLayout() {
    GameManager* conductor = world().FindObjectOfType<GameManager>(true);
    if (!conductor) return;
    if (conductor->IsPlaying()) {
        ActivateItems();
        return;
    }
    Ref<SpawnItemOnMap> self(this);
    conductor->OnGameStart.Add([self](bool) {
        if (SpawnItemOnMap* spawner = self.get()) spawner->ActivateItems();
    });
}

void SpawnItemOnMap::ActivateItems() {
    for (auto& [id, ref] : dicItem) {
        if (ItemOnMap* item = ref.get()) item->gameObject().SetActive(true);
    }
}

// When a human takes a weapon, those of the same kind at that grade or lower are dimmed: taking
// silver dims common and silver but leaves gold bright. Then the master alone announces the
// removal, to the others by RPC and to itself by a direct call.
void SpawnItemOnMap::OnTakeHandle(ItemOnMap& item, PlayerManager& taker) {
    if (!taker.IsBot()) {
        for (int g = static_cast<int>(CommonSkillLevel::common); g <= static_cast<int>(item.skillLevel); ++g) {
            auto it = dicItemList.find(ListKey(item.itemType, static_cast<CommonSkillLevel>(g)));
            if (it == dicItemList.end()) continue;
            for (auto& ref : it->second) {
                if (ItemOnMap* same = ref.get()) same->DoScaleDown();
            }
        }
    }
    RealtimeClient* client = Client();
    if (!client || !client->isMasterClient()) return;
    const auto playerId = static_cast<std::int16_t>(taker.PlayerId);
    const auto itemId = static_cast<std::int16_t>(item.itemId);
    if (auto* view = gameObject().GetComponent<NetworkView>()) view->RPC("TakeItemRPC", ReceiverGroup::Others, playerId, itemId);
    TakeItemRPC(playerId, itemId);
}

// Removes a taken item on this client. A sender of 0 is treated as a local call; any other sender
// must be the master. An unknown id is ignored, so a repeated message has no effect.
void SpawnItemOnMap::TakeItemRPC(std::int16_t playerId, std::int16_t itemId) {
    RealtimeClient* client = Client();
    if (client && client->currentRpcSender() != 0) {
        const Room* room = client->currentRoom();
        if (!room || client->currentRpcSender() != room->masterClientId) {
            Log::Warning("Take of item {0} sent by actor {1}, who is not the master, ignored", int(itemId),
                         client->currentRpcSender());
            return;
        }
    }
    auto it = dicItem.find(itemId);
    if (it == dicItem.end()) return;
    ItemOnMap* item = it->second.get();
    if (item) {
        // The notification is built before despawning, while the item still shows what was taken.
        // If the taker cannot be found the name is left empty.
        PlayerManager* taker = FindPlayer(playerId);
        std::string name = taker ? taker->info.displayName : std::string();
        OnNotification.Invoke(fmt::format("{0} take <color=#61FF00>{1}</color>", name, ToString(item->itemType)));
        item->Despawn();
    }
    // The entry goes even if its item was already destroyed, so the map does not collect dead
    // references.
    dicItem.erase(it);
}

// Asks the registered lookup first and searches the whole scene only when that is unset or finds
// nothing. Null means no such player here, and callers have to handle it.
PlayerManager* SpawnItemOnMap::FindPlayer(int playerId) const {
    auto& links = CharacterLinks::Of(world());
    if (links.getPlayer) {
        if (PlayerManager* found = links.getPlayer(static_cast<std::int16_t>(playerId))) return found;
    }
    for (GameObject* root : gameObject().scene().GetRootGameObjects()) {
        for (PlayerManager* p : root->GetComponentsInChildren<PlayerManager>(true)) {
            if (p->PlayerId == playerId) return p;
        }
    }
    return nullptr;
}

// The character is known only by its interface, so the PlayerManager is sought on the same object
// first and by battle id second. If neither works nothing is dropped.
void SpawnItemOnMap::DropItemsOf(IBattleCharacter& dier) {
    auto* component = dynamic_cast<Component*>(&dier);
    PlayerManager* manager = component ? component->gameObject().GetComponent<PlayerManager>() : nullptr;
    if (!manager) manager = FindPlayer(dier.BattlePlayerId());
    if (manager) SpawnItemWhenDie(*manager);
}

// Rolls the drop once and sends the result, so all clients spawn the same thing instead of rolling
// their own. The local call and the RPC share the same data.
void SpawnItemOnMap::SpawnItemWhenDie(PlayerManager& dier) {
    try {
        Random& rng = Util::rng(world());
        ItemType type = ItemType::mischief;
        CommonSkillLevel grade = CommonSkillLevel::none;
        // 51 of the 100 possible rolls (0 to 50) give a weapon; the others leave the disguise
        // chosen above.
        if (rng.RangeInclusive(0, 99) <= 50) {
            // Integer division turns 100-199 into 1, 200-299 into 2 and 300-398 into 3, so the
            // three weapon kinds are almost equally likely.
            type = static_cast<ItemType>(rng.RangeInclusive(100, 398) / 100);
            grade = CommonSkillLevel::common;
            // The weapon drops at the grade the dead character held of that kind, or as common if
            // it held none or no lookup is set.
            if (weaponGradeOf) {
                CommonSkillLevel held = weaponGradeOf(dier, static_cast<CommonSkillType>(type));
                if (held > CommonSkillLevel::none) grade = held;
            }
        }
        // Uniform inside the circle.
        const float r = kDropRadius * std::sqrt(rng.Value());
        // A quarter of the circle's area lies within half its radius, which is why a random value
        // of 0.25 gives half of kDropRadius above.
        const float angle = rng.Range(0.0f, 6.2831853f);
        const glm::vec3 at = dier.GetPosition();
        NetSpawnItemDie data;
        data.playerId = static_cast<std::int16_t>(dier.PlayerId);
        data.xPosition = at.x + r * std::cos(angle);
        data.zPosition = at.z + r * std::sin(angle);
        data.itemTypeId = static_cast<std::int16_t>(type);
        data.weaponLevelId = static_cast<std::int16_t>(grade);
        SpawnDieItemRPC(data);
        if (auto* view = gameObject().GetComponent<NetworkView>()) view->RPC("SpawnDieItemRPC", ReceiverGroup::Others, data);
    } catch (const std::exception& e) {
        Util::Loged(e);
    }
}

void SpawnItemOnMap::SpawnDieItemRPC(NetSpawnItemDie data) {
    try {
        RealtimeClient* client = Client();
        const int sender = client ? client->currentRpcSender() : 0;
        // A remote drop is accepted from the owner of the dead character's view or from the
        // master. The client pointer is valid whenever sender is not 0, so the later parts of the
        // test may use it.
        if (sender != 0 && client->OwnerOfView(data.playerId) != sender &&
            !(client->currentRoom() && client->currentRoom()->masterClientId == sender)) {
            Log::Warning("Drop of {0} sent by actor {1}, who does not own it, ignored", int(data.playerId), sender);
            return;
        }
        const int typeId = data.itemTypeId, levelId = data.weaponLevelId;
        // The numbers come over the network and are cast to enums below, so they are checked
        // against the known ranges first.
        if (typeId < 1 || typeId > 5 || levelId < 0 || levelId > 3) {
            Log::Error("Malformed item drop: type {0} level {1}", typeId, levelId);
            return;
        }
        PlayerManager* dier = FindPlayer(data.playerId);
        const glm::vec3 landing = data.GetWeaponPosition(POSITION_Y);
        // Items leap from where the character died. If it is unknown here they start at the
        // landing point, so they still end up in the right place.
        const glm::vec3 start = dier ? glm::vec3(dier->GetPosition().x, POSITION_Y, dier->GetPosition().z) : landing;
        ItemOnMap* chosen = SpawnOne(static_cast<ItemType>(typeId), static_cast<CommonSkillLevel>(levelId), start,
                                     DropItemId(data.playerId, 0), true);
        ItemOnMap* pack = SpawnOne(ItemType::hp, CommonSkillLevel::none, start, DropItemId(data.playerId, 1), true);
        // Sets the health pack apart from the other item by shifting it on each axis towards the
        // start. Landing at x 12, z 5 from a start of x 10, z 8, it goes to 12 minus the offset
        // and 5 plus the offset. Equal coordinates take the plus side.
        glm::vec3 mirrored{landing.x > start.x ? landing.x - kHealthPackOffset : landing.x + kHealthPackOffset, POSITION_Y,
                           landing.z > start.z ? landing.z - kHealthPackOffset : landing.z + kHealthPackOffset};
        TweenSystem& tweens = TweenSystem::Of(world());
        if (chosen) tweens.LocalJump(chosen->transform(), landing, height, 1, duration).SetEase(Ease::OutBounce);
        if (pack) tweens.LocalJump(pack->transform(), mirrored, height, 1, duration).SetEase(Ease::OutBounce);
    } catch (const std::exception& e) {
        Util::Loged(e);
    }
}

}  // namespace kestrel
