#pragma once
// The battle's items on the map. The master lays out 12 items per land (common 3,2,1,
// common 3,2,1, silver 3,2,1, gold 3,2,1 on the land's shuffled slots), keeps the layout as
// JSON and sends it (event 103) to each client that finished loading; every client spawns
// the same items, inactive until the battle starts. A dead character's owner drops one
// random item plus a health pack and tells everybody ("SpawnDieItemRPC").
//
// Item ids are the same on every client without depending on coordinates: a layout item's
// id is its 1-based place in the layout; a death drop's ids come from the dier's player id
// (DropItemId), negative so they never meet a layout id. "TakeItemRPC" thus always names
// exactly the item that was taken.
#include "arena/ItemOnMap.h"
#include "arena/ObjectItems.h"
#include "battle/IBattleItems.h"
#include "battle/NetSpawnItemDie.h"
#include "foundation/CommonSkillLevel.h"
#include "foundation/CommonSkillType.h"
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/net/IRealtimeListener.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kestrel {

class LandItemPositions;
class PlayerManager;
class RealtimeClient;

class SpawnItemOnMap : public Component, public IBattleItems, public IRealtimeListener {
public:
    // The spawner's scene view (scene views lie below 1000 and belong to no actor).
    static constexpr int kSceneViewId = 2;
    static constexpr int ITEM_TYPE = 3;
    static constexpr int COMMON_ITEM_PER_LAND = 2;
    static constexpr int SILVER_ITEM_PER_LAND = 1;
    static constexpr int GOLD_ITEM_PER_LAND = 1;
    static constexpr int POSITION_ONE_LAND = 12;
    static constexpr float POSITION_Y = 0;
    static constexpr float kDropRadius = 1.5f;
    static constexpr float kHealthPackOffset = 2.0f;

    static void RegisterRpcs(RealtimeClient& client);
    // The two ids of a character's death drop: k = 0 the chosen item, k = 1 the health pack.
    static int DropItemId(int playerId, int k);

    std::vector<Ref<LandItemPositions>> listLandPositions;
    std::vector<ItemData> listItemData;
    std::map<int, Ref<ItemOnMap>> dicItem;
    std::map<int, std::vector<Ref<ItemOnMap>>> dicItemList;
    std::string json;
    float duration = 0.85f;
    float height = 1.0f;

    // "{0} take <color=#61FF00>{1}</color>" lines for the HUD's notifications.
    Event<const std::string&> OnNotification;
    // The dier's grade of a weapon type (common when unset or none): the weapons' side.
    std::function<CommonSkillLevel(PlayerManager&, CommonSkillType)> weaponGradeOf;

    // The first spawner of `world`, or null.
    static SpawnItemOnMap* Of(World& world);

    void AddOnceLand(LandItemPositions& land);
    void RaiseEventTo(int actorNumber);
    void SpawnItemWhenDie(PlayerManager& dier);
    bool IsLayoutSpawned() const { return layoutSpawned_; }

    // The layout of these lands in registration order (master side, also for tests).
    static std::vector<ItemData> MakeLayout(const std::vector<LandItemPositions*>& lands);

    // Remote calls.
    void TakeItemRPC(std::int16_t playerId, std::int16_t itemId);
    void SpawnDieItemRPC(NetSpawnItemDie data);

    // IBattleItems
    void SendLayoutTo(int actorNumber) override { RaiseEventTo(actorNumber); }
    void DropItemsOf(IBattleCharacter& dier) override;

    // IRealtimeListener
    void OnEvent(const EventData& event) override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    RealtimeClient* Client() const;
    Routine LayoutRoutine();
    void ReceiveLayout(const std::string& text);
    void SpawnLayout();
    ItemOnMap* SpawnOne(ItemType type, CommonSkillLevel level, glm::vec3 at, int id, bool active);
    void OnTakeHandle(ItemOnMap& item, PlayerManager& taker);
    void AfterLayout();
    void ActivateItems();
    PlayerManager* FindPlayer(int playerId) const;

    bool layoutSpawned_ = false;
    std::vector<int> pendingActors_;  // loaded before the master's layout was ready
};

}  // namespace kestrel
