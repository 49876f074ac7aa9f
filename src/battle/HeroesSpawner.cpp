/*
 * Builds battle characters from hero templates and tracks them in two stores: networkViews_ lists
 * each object created, and dicPlayers_ maps player ids to the characters still in play. Each
 * creation path runs CreateHero, then an initiate call that gives the character its id, then
 * Register. On the master the path starts with a drawn point and a newly allocated view id; on
 * other clients both come from a received event. Member characters are built at once, while lists
 * of bots go through the CreateBots routine. Removal takes a character out of dicPlayers_ only.
 */
#include "battle/HeroesSpawner.h"

#include "battle/NetEventIDs.h"
#include "battle/PlayerPostions.h"
#include "battle/RaiseEventCustom.h"
#include "data/GSUserData.h"
#include "foundation/HeroTemplates.h"
#include "foundation/KestrelConfig.h"
#include "foundation/LayerNames.h"
#include "foundation/PlayerProp.h"
#include "foundation/TemplateRegistry.h"
#include "foundation/Util.h"
#include "platform/base/Log.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/realtime/NetworkView.h"
#include "platform/realtime/RealtimeSystem.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <queue>
#include <stdexcept>
#include <string>

namespace kestrel {

namespace {

KestrelConfig& Settings(World& world) {
    return KestrelConfig::OrDefaults(world);
}

// Empty when the property is absent or is not stored as a byte. The number is cast without a range
// check; an unknown hero shows up later, when CreateHero finds no template for it.
std::optional<HeroType> MemberHero(const Player& member) {
    auto it = member.customProperties.find(PlayerProp::HeroType);
    if (it == member.customProperties.end()) return std::nullopt;
    const auto* hero = it->second.Get<std::uint8_t>();
    if (!hero) return std::nullopt;
    return static_cast<HeroType>(*hero);
}

// Casts across from the interface to the component behind it, and gives null when the object is
// not a Component.
Component* AsComponent(IBattleCharacter* character) {
    return dynamic_cast<Component*>(character);
}

}  // namespace

HeroesSpawner* HeroesSpawner::Of(World& world) {
    return world.FindObjectOfType<HeroesSpawner>(true);
}

RealtimeClient& HeroesSpawner::client() const {
    return RealtimeSystem::Of(world()).client();
}

bool HeroesSpawner::IsMaster() const {
    return client().isMasterClient();
}

// The configured mode replaces whatever the field held before. The listener is added last, so the
// start points are in place before an event can ask for a character.
void HeroesSpawner::Awake() {
    mode = Settings(world()).heroSpawnMode;
    if (!playerPositions)
        playerPositions = Ref<PlayerPostions>(world().FindObjectOfType<PlayerPostions>(true));
    // Other clients receive finished positions in the master's events, so only the master's order
    // of start points has to be shuffled.
    if (IsMaster() && playerPositions) playerPositions->Shuffer();
    client().AddListener(this);
}

void HeroesSpawner::OnDestroy() {
    // The system is looked up by pointer instead of through client(), because it may already be
    // gone when the world is torn down.
    if (auto* system = world().GetSystem<RealtimeSystem>()) system->client().RemoveListener(this);
}

glm::vec3 HeroesSpawner::OpenGroundNear(World& world, glm::vec3 point, float clearance) {
    const int solids = Layers::Mask({LayerNames::STATIC_OBJECT, LayerNames::HOUSE});
    // The test sphere is centred at a height equal to its radius, so it rests on the ground plane
    // y = 0. The point's own y plays no part in the test but is kept in the result.
    auto open = [&](glm::vec3 p) {
        return Physics::OverlapSphere(world, {p.x, clearance, p.z}, clearance, solids, false).empty();
    };
    if (open(point)) return point;
    // Sixteen directions are 22.5 degrees apart, starting at +x. For a blocked origin the first
    // candidates are (1, 0) and about (0.92, 0.38), and at most 12 * 16 = 192 are tried. Inner
    // rings come first, which makes the first hit the nearest of the candidates.
    constexpr int kDirections = 16;
    for (int ring = 1; ring <= 12; ++ring) {
        for (int k = 0; k < kDirections; ++k) {
            const float angle = 2.0f * 3.14159265f * float(k) / float(kDirections);
            glm::vec3 p = point + glm::vec3(std::cos(angle), 0, std::sin(angle)) * float(ring);
            if (open(p)) {
                Log::Warning("Start point ({0}, {1}) lies in scenery; ({2}, {3}) is used", point.x, point.z,
                             p.x, p.z);
                return p;
            }
        }
    }
    Log::Error("No open ground near the start point ({0}, {1})", point.x, point.z);
    // The caller gets a position even when the search fails, so a character may start inside
    // scenery but is not left out.
    return point;
}

glm::vec3 HeroesSpawner::NextSpawnPoint() {
    if (mode == SpawnMode::RandomPoint) {
        if (playerPositions) return OpenGroundNear(world(), playerPositions->GetNext());
        Log::Error("No start points for RandomPoint, the origin is used");
        return glm::vec3(0.0f);
    }
    // The offset is multiplied by the number of registered characters: with the default offset and
    // three of them, the next point lies 3 m along x from the base. The result still passes
    // through OpenGroundNear, which may move it.
    glm::vec3 base = spawnLocation ? spawnLocation->transform().position() : glm::vec3(0.0f);
    return OpenGroundNear(world(), base + spawnLocationOffset * static_cast<float>(PlayerCount()));
}

// Gives back a character that has no id yet and is not in the registry; the caller must initiate
// it and then call Register. Null means nothing was kept: either no object was made or it was
// destroyed again.
IBattleCharacter* HeroesSpawner::CreateHero(HeroType hero, float x, float z) {
    std::map<TemplateType, const Template*> templates;
    heroesTemplate.Initiate(templates);
    const TemplateType key = HeroBattleTemplate(hero);
    auto it = templates.find(key);
    if (it == templates.end()) {
        Log::Error("Missing hero template :{0}", static_cast<int>(key));
        return nullptr;
    }
    const Template& tmpl = *it->second;
    GameObject& object = gameObject().scene().CreateObject(tmpl.name);
    if (tmpl.build) tmpl.build(object);
    object.transform().SetPosition({x, positionY, z});
    auto* character = object.GetComponent<IBattleCharacter>();
    if (!character) {
        Log::Error("Hero template {0} has no battle character", tmpl.name);
        world().Destroy(object);
        return nullptr;
    }
    // The view id is still unknown at this point, so 0 holds its place until Register fills it in.
    // If initiation fails the entry stays at 0.
    networkViews_.push_back({object.ref(), 0});
    return character;
}

// Must come after the character was initiated, because the id is read from the character itself.
// The id is copied into the matching networkViews_ entry, found by object.
void HeroesSpawner::Register(IBattleCharacter& character) {
    Component* component = AsComponent(&character);
    if (!component) return;
    const int id = character.BattlePlayerId();
    for (auto& created : networkViews_) {
        if (created.object.get() == &component->gameObject()) created.viewId = id;
    }
    // With try_emplace a second character under the same id does not displace the one already
    // registered.
    dicPlayers_.try_emplace(id, Ref<Component>(component));
}

void HeroesSpawner::Confirm(const IBattleCharacter& character) {
    RealtimeClient& c = client();
    // Every client that builds the character gets here, but only the owner of its id may report
    // it. The content repeats the local actor number, which ReceiveConfirmation compares with the
    // sender.
    if (!c.IsMine(character.BattlePlayerId())) return;
    RaiseEventOptions options;
    options.receivers = ReceiverGroup::MasterClient;
    c.RaiseEvent(NetEventIDs::RemotePlayerInstantiationComplete, Value(std::int32_t(c.localActorNumber())),
                 options);
}

// The receiving side's counterpart of SpawnCharacter: id and position were chosen by the master
// and are used unchanged. A member who has left the room or has no hero property is logged and
// skipped.
IBattleCharacter* HeroesSpawner::CreateMemberCharacter(int actorNumber, int viewId, float x, float z) {
    const Room* room = client().currentRoom();
    const Player* member = room ? room->GetPlayer(actorNumber) : nullptr;
    std::optional<HeroType> hero = member ? MemberHero(*member) : std::nullopt;
    if (!hero) {
        Log::Error("Missing hero of actor {0}, its character {1} is skipped", actorNumber, viewId);
        return nullptr;
    }
    IBattleCharacter* character = CreateHero(*hero, x, z);
    if (!character) return nullptr;
    if (!character->BattleInitiate(viewId)) return nullptr;
    Register(*character);
    Confirm(*character);
    return character;
}

void HeroesSpawner::SpawnCharacter(const Player& member) {
    if (!IsMaster()) return;
    std::optional<HeroType> hero = MemberHero(member);
    // Thrown before a start point or view id is drawn, so a member without a hero uses up neither.
    if (!hero) throw std::invalid_argument("missing hero id of actor " + std::to_string(member.actorNumber));
    glm::vec3 point = NextSpawnPoint();
    IBattleCharacter* character = CreateHero(*hero, point.x, point.z);
    if (!character) return;
    // The id comes from the member's own range, not the master's, so that OwnerOf and IsMine later
    // resolve it to that member.
    const int viewId = client().AllocateViewId(member.actorNumber);
    if (viewId <= 0 || !character->BattleInitiate(viewId)) return;
    Register(*character);
    Confirm(*character);
}

// Collects the living characters once and sends two messages: the whole list to the actor that
// finished loading, and that actor's own entry to the remaining players. If the actor has no
// living character the second message is dropped.
void HeroesSpawner::SpawnHeroMasterRPC(int actorNumber) {
    RealtimeClient& c = client();
    PlayerNetworkDataList list;
    std::optional<PlayerNetworkData> newcomer;
    std::set<int> owners;
    for (const Created& created : networkViews_) {
        // Only living characters: an entry for a dead one would come back to life there.
        if (!created.object || !dicPlayers_.count(created.viewId)) continue;
        glm::vec3 p = created.object->transform().position();
        PlayerNetworkData entry;
        entry.position2D = {p.x, p.z};
        entry.viewId = created.viewId;
        entry.actorNumber = RealtimeClient::OwnerOf(created.viewId);
        if (IBattleCharacter* bot = IsBot(created.viewId) ? GetPlayer(created.viewId) : nullptr) {
            // Bots travel as in the bot list, so the newcomer builds them as bots of their own hero.
            entry.actorNumber = static_cast<std::int32_t>(bot->BattleHero());
            // A level above zero is what marks an entry as a bot in ReceivePlayerList, so it must
            // not fall below 1. Without this a level 0 bot would be built as a member character,
            // with its hero number taken for an actor number.
            entry.heroLevel = std::max(1, bot->BattleHeroLevel());
        } else {
            // Being a set, owners names each actor once, so nobody gets the announcement twice.
            owners.insert(entry.actorNumber);
            if (entry.actorNumber == actorNumber && !newcomer) newcomer = entry;
        }
        list.Items.push_back(entry);
    }
    RaiseEventCustom::SendEvent(c, NetEventIDs::INSTANTIATE_PLAYER_LIST, Value(list.ToJson()), {actorNumber});
    if (!newcomer) return;
    std::vector<int> targets;
    const Room* room = c.currentRoom();
    for (int owner : owners) {
        // The newcomer finds itself in the list it was sent, and the local client already has the
        // character.
        if (owner == actorNumber || owner == c.localActorNumber()) continue;
        if (room && !room->GetPlayer(owner)) continue;
        targets.push_back(owner);
    }
    // ReceiveNewJoined expects exactly these three values in this order: actor number, view id,
    // ground position.
    Value::Array payload{Value(std::int32_t(actorNumber)), Value(std::int32_t(newcomer->viewId)),
                         Value(newcomer->Ground())};
    RaiseEventCustom::SendEvent(c, NetEventIDs::INSTANTIATE_PLAYER_NEW_JOINED, Value(std::move(payload)),
                                targets);
}

// Draws all the entries first and creates the bots afterwards from the finished list. The same
// list goes to the other clients, so ids, heroes, levels and positions agree everywhere.
void HeroesSpawner::SpawnBotsRPC(int amount, int fromActorId) {
    if (amount <= 0) return;
    KestrelConfig& settings = Settings(world());
    const int league = settings.userData ? settings.userData->league : 0;
    std::vector<HeroType> roster = settings.GetArrayBot(league);
    if (roster.empty()) roster.push_back(HeroType::Tom);

    // The level of the actor's own character sets the range for its bots. Bots in the same id
    // range are skipped, and 1 stands if no such character is found.
    int rootLevel = 1;
    for (const Created& created : networkViews_) {
        if (RealtimeClient::OwnerOf(created.viewId) != fromActorId || IsBot(created.viewId)) continue;
        if (IBattleCharacter* own =
                created.object ? created.object->GetComponent<IBattleCharacter>() : nullptr) {
            rootLevel = own->BattleHeroLevel();
            break;
        }
    }
    // Above level 5 the lower bound is half the level, rounded down: level 8 gives 4, while level
    // 5 still gives 1. The upper bound lies above the actor's level but is capped at 10.
    const int minLevel = rootLevel > 5 ? rootLevel / 2 : 1;
    const int maxLevel = std::min(10, rootLevel + Util::RandInt(Util::rng(world()), 2, 4));

    PlayerNetworkDataList list;
    list.Items.resize(static_cast<std::size_t>(amount));
    int filled = 0;
    // Filled from the back, so a shortage of ids leaves the gap at the front. With amount 5 and
    // only two ids left, entries 4 and 3 are filled and the first three are erased below.
    for (int i = amount - 1; i >= 0; --i) {
        HeroType hero = roster[static_cast<std::size_t>(
            Util::RandInt(Util::rng(world()), static_cast<int>(roster.size())))];
        glm::vec3 point = NextSpawnPoint();
        const int viewId = client().AllocateViewId(fromActorId);
        if (viewId <= 0) {
            // The id range is used up: drawing again would never end.
            Log::Error("No view id left for bots: {0} of {1} created", filled, amount);
            break;
        }
        PlayerNetworkData& entry = list.Items[static_cast<std::size_t>(i)];
        entry.position2D = {point.x, point.z};
        entry.viewId = viewId;
        // In a bot entry actorNumber carries the hero, not an actor; CreateBots turns it back into
        // a HeroType. The owner can still be derived from the view id.
        entry.actorNumber = static_cast<std::int32_t>(hero);
        entry.heroLevel = Util::RandInt(Util::rng(world()), minLevel, maxLevel);
        ++filled;
    }
    // Entries left empty (ids ran out) are the first ones.
    list.Items.erase(list.Items.begin(), list.Items.begin() + (amount - filled));
    if (list.Items.empty()) return;
    StartRoutine(CreateBots(list));
    RaiseEventOptions options;
    options.receivers = ReceiverGroup::Others;
    client().RaiseEvent(NetEventIDs::SPAWN_BOTS, Value(list.ToJson()), options);
}

// Takes the list by value because the routine outlives the call that starts it: the copy lives in
// the coroutine's frame across the waits. It serves both the master's own bots and those received
// in events.
Routine HeroesSpawner::CreateBots(PlayerNetworkDataList list) {
    std::queue<std::string> names =
        Settings(world()).GetBotNames(Util::rng(world()), static_cast<int>(list.Items.size()));
    bool first = true;
    for (const PlayerNetworkData& entry : list.Items) {
        // Bots are built one per frame, the first without a wait, which spreads the cost of a long
        // list. Characters may therefore enter or leave the registry between two entries.
        if (!first) co_await NextFrame{};
        first = false;
        std::string name = names.empty() ? std::string("Bot") : names.front();
        if (!names.empty()) names.pop();
        // Only the low byte is used, in line with the byte in which members store their hero. The
        // second part of position2D, read below as y, is the ground z.
        auto hero = static_cast<HeroType>(entry.actorNumber & 0xFF);
        IBattleCharacter* bot = CreateHero(hero, entry.position2D.x, entry.position2D.y);
        if (!bot) continue;
        if (bot->BattleInitiateBot(entry.viewId, hero, static_cast<std::uint8_t>(entry.heroLevel & 0xFF),
                                   name, -1)) {
            // The id stays in bots_ after RemovePlayer, so IsBot also answers true for a bot that
            // has been knocked out. Code that needs a living bot must check dicPlayers_ too, as
            // HandOverOrphanBots does.
            bots_.insert(entry.viewId);
            Register(*bot);
            // A bot of a master that has gone (its list came before the switch, or from the
            // new master to a newcomer) belongs to the current master, as its others do.
            const RealtimeClient& c = client();
            const Room* room = c.currentRoom();
            if (room && c.OwnerOfView(entry.viewId) != room->masterClientId &&
                room->GetPlayer(room->masterClientId) && !c.IsReconnecting())
                HandOver(entry.viewId, room->masterClientId);
        }
    }
}

// Nothing is sent to other clients, and the points are used as given, without the search for open
// ground. A bot that can't be created or initiated is left out, so the result may be shorter than
// points; after an exception it holds the bots finished so far.
std::vector<IBattleCharacter*> HeroesSpawner::SpawnBotsTutorial(const std::vector<glm::vec3>& points,
                                                                HeroType heroId, int botHealth,
                                                                bool isDisplayHealth) {
    std::vector<IBattleCharacter*> created;
    try {
        for (const glm::vec3& point : points) {
            IBattleCharacter* bot = CreateHero(heroId, point.x, point.z);
            if (!bot) continue;
            const int viewId = client().AllocateViewId();
            if (viewId <= 0) continue;
            if (!bot->BattleInitiateBot(viewId, HeroType::Tom, 1, "Bot", botHealth)) continue;
            bots_.insert(viewId);
            Register(*bot);
            if (!isDisplayHealth) bot->BattleShowHealthBar(false);
            created.push_back(bot);
        }
    } catch (const std::exception& e) {
        Util::Loged(e);
    }
    return created;
}

// False when the id is not registered, its object is gone, or it has no NetworkView, as well as
// when the transfer itself is refused.
bool HeroesSpawner::HandOver(int playerId, int actorNumber) {
    auto it = dicPlayers_.find(playerId);
    NetworkView* view = it != dicPlayers_.end() && it->second
                            ? it->second->gameObject().GetComponent<NetworkView>()
                            : nullptr;
    return view && view->TransferOwnership(actorNumber);
}

std::vector<int> HeroesSpawner::HandOverOrphanBots(int actorNumber) {
    std::vector<int> handed;
    const RealtimeClient& c = client();
    const Room* room = c.currentRoom();
    // Bots are not given to an actor that is no longer in the room; the empty result then means
    // that nothing changed.
    if (!room || !room->GetPlayer(actorNumber)) return handed;
    const std::set<int> bots = bots_;  // a bot taken over with no health left dies on the way
    for (int id : bots) {
        // Skips knocked-out bots, whose ids remain in bots_, and those the actor already owns, so
        // a repeated call hands over only what is still missing.
        if (!dicPlayers_.count(id) || c.OwnerOfView(id) == actorNumber) continue;
        if (HandOver(id, actorNumber)) handed.push_back(id);
    }
    if (!handed.empty()) Log::Info("Actor {0} takes over {1} bots", actorNumber, handed.size());
    return handed;
}

IBattleCharacter* HeroesSpawner::GetPlayer(int playerId) const {
    auto it = dicPlayers_.find(playerId);
    // A registered id whose object has been destroyed counts as missing too, since the Ref then
    // tests false.
    if (it == dicPlayers_.end() || !it->second) {
        Log::Error("Oop, missing hero:{0} in dictionary", playerId);
        return nullptr;
    }
    return detail::ComponentCast<IBattleCharacter>(it->second.get());
}

IBattleCharacter* HeroesSpawner::FindPlayer(int playerId) const {
    auto it = dicPlayers_.find(playerId);
    return it == dicPlayers_.end() ? nullptr : dynamic_cast<IBattleCharacter*>(it->second.get());
}

void HeroesSpawner::RemovePlayer(int playerId) {
    auto it = dicPlayers_.find(playerId);
    if (it == dicPlayers_.end()) {
        Log::Error("Error, remove player missing :{0}", playerId);
        return;
    }
    client().RemoveView(playerId);
    // The name has to be saved before the erase, while the character can still be reached through
    // the registry. DisplayNameOf falls back on it afterwards.
    if (auto* character = dynamic_cast<IBattleCharacter*>(it->second.get()))
        removedNames_[playerId] = character->BattleDisplayName();
    dicPlayers_.erase(it);
}

std::string HeroesSpawner::DisplayNameOf(int playerId) const {
    if (IBattleCharacter* character = FindPlayer(playerId)) return character->BattleDisplayName();
    auto it = removedNames_.find(playerId);
    return it == removedNames_.end() ? std::string() : it->second;
}

std::pair<bool, IBattleCharacter*> HeroesSpawner::HasFinishGame() const {
    // An empty registry is not a finish either, so if the last characters are all removed this
    // stays false. When it is true the pointer can still be null, if the last object was destroyed
    // without RemovePlayer.
    if (dicPlayers_.size() != 1) return {false, nullptr};
    return {true, dynamic_cast<IBattleCharacter*>(dicPlayers_.begin()->second.get())};
}

std::vector<IBattleCharacter*> HeroesSpawner::Players() const {
    std::vector<IBattleCharacter*> out;
    for (const auto& [id, ref] : dicPlayers_) {
        // Entries whose object is gone are left out, so the result can be shorter than
        // PlayerCount().
        if (auto* c = detail::ComponentCast<IBattleCharacter>(ref.get())) out.push_back(c);
    }
    return out;
}

void HeroesSpawner::OnPlayerEnteredRoom(const Player& player) {
    if (!IsMaster()) return;
    try {
        SpawnCharacter(player);
    } catch (const std::exception& e) {
        Util::Loged(e);
    }
}

void HeroesSpawner::OnEvent(const EventData& event) {
    const Room* room = client().currentRoom();
    // With no current room this is false, so the three creation events are ignored then.
    // Confirmations are let through from any sender, because they come from the owners, and have
    // their own check.
    const bool fromMaster = room && event.sender == room->masterClientId;
    switch (event.code) {
        case NetEventIDs::SPAWN_BOTS:
        case NetEventIDs::INSTANTIATE_PLAYER_LIST:
        case NetEventIDs::INSTANTIATE_PLAYER_NEW_JOINED:
            if (!fromMaster) {
                Log::Warning("Event {0} from actor {1}, who is not the master, ignored", int(event.code),
                             event.sender);
                return;
            }
            break;
        case NetEventIDs::RemotePlayerInstantiationComplete:
            ReceiveConfirmation(event);
            return;
        default:
            return;
    }
    if (event.code == NetEventIDs::INSTANTIATE_PLAYER_NEW_JOINED) {
        ReceiveNewJoined(event.content);
        return;
    }
    // Content of another type gives a null pointer, which is treated below like an empty text
    // instead of being dereferenced.
    const auto* text = event.content.Get<std::string>();
    if (event.code == NetEventIDs::SPAWN_BOTS) {
        Log::Info("Spawn bots: {0}", text ? *text : std::string());
        std::optional<PlayerNetworkDataList> list =
            text ? PlayerNetworkDataList::FromJson(*text) : std::nullopt;
        if (list) StartRoutine(CreateBots(std::move(*list)));
        return;
    }
    ReceivePlayerList(text ? *text : std::string());
}

// Member entries (heroLevel 0) are built at once, while bot entries are gathered and built over
// the following frames. An entry with level 3 and actorNumber 2 is thus a bot of hero 2, not the
// character of actor 2.
void HeroesSpawner::ReceivePlayerList(const std::string& text) {
    Log::Info("Player list: {0}", text);
    if (text.empty()) {
        Log::Error("Empty player list");
        return;
    }
    std::optional<PlayerNetworkDataList> list = PlayerNetworkDataList::FromJson(text);
    if (!list) return;
    std::vector<PlayerNetworkData> bots;
    for (const PlayerNetworkData& entry : list->Items) {
        // Characters this client already has are skipped, so a list that overlaps an earlier one
        // doesn't build them twice.
        if (dicPlayers_.count(entry.viewId)) continue;
        if (entry.heroLevel > 0) {
            bots.push_back(entry);
            continue;
        }
        CreateMemberCharacter(entry.actorNumber, entry.viewId, entry.position2D.x, entry.position2D.y);
    }
    if (!bots.empty()) StartRoutine(CreateBots(PlayerNetworkDataList{std::move(bots)}));
}

void HeroesSpawner::ReceiveNewJoined(const Value& content) {
    const auto* items = content.Get<Value::Array>();
    std::int32_t actor = 0, viewId = 0;
    glm::vec2 ground{0.0f};
    // The array's size is tested first, so the indexing that follows stays in range. Nothing is
    // created unless all three values convert.
    if (!items || items->size() != 3 || !FromValue((*items)[0], actor) || !FromValue((*items)[1], viewId) ||
        !FromValue((*items)[2], ground)) {
        Log::Error("Malformed new player announcement");
        return;
    }
    // The character may already have arrived by way of the full list; a second one under the same
    // id would not enter the registry.
    if (dicPlayers_.count(viewId)) return;
    CreateMemberCharacter(actor, viewId, ground.x, ground.y);
}

void HeroesSpawner::ReceiveConfirmation(const EventData& event) {
    if (!IsMaster()) return;
    std::int32_t actor = 0;
    // The number in the content must match the sender, so a client can confirm only for itself.
    if (!FromValue(event.content, actor) || actor != event.sender) return;
    const std::size_t limit = std::min(networkViews_.size(), dicPlayers_.size());
    for (std::size_t i = 0; i < limit; ++i) {
        const Created& created = networkViews_[i];
        if (created.object && RealtimeClient::OwnerOf(created.viewId) == actor) {
            created.object->SetActive(true);
            return;
        }
    }
}

}  // namespace kestrel
