/*
 * Chooses an item near the bot, listens to that item's start and stop notices and turns them into
 * events for the brain. The brain answers inside HandleEvent with commands to the behaviours, so
 * flags here can change before a call that raises an event returns. The chosen item, its two
 * subscriptions and `taking_` form one record, which Forget clears as a whole.
 */
#include "bots/CollectAI.h"

#include "arena/ItemOnMap.h"
#include "bots/BotLevel.h"
#include "bots/PlayerBot.h"
#include "character/PlayerManager.h"
#include "combat/PlayerSkill.h"
#include "foundation/LayerNames.h"
#include "foundation/TagContant.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace kestrel {

void CollectAI::OnInitiate(PlayerManager& manager, PlayerBot& bot) {
    BaseAIGeneric::OnInitiate(manager, bot);
    // Starts the ignore period now, so the first emptying comes a full `updateIgnoreTimes` later.
    curIgnoreTimes = manager.world().time().time;
}

void CollectAI::OnExit() {
    // The handlers on the item capture `this`, so they must be removed before this behaviour goes.
    Forget();
}

void CollectAI::OnCommand(const PlayerBotCommand& command) {
    // These three commands leave exactly one flag set; other commands leave the flags as they
    // were.
    switch (command.CommandType) {
        case PlayerBotCommandType::FIND_ITEM:
            isFindItem = true;
            isCollectItem = false;
            isGiveUpItem = false;
            break;
        case PlayerBotCommandType::COLLECT_ITEM:
            isFindItem = false;
            isCollectItem = true;
            isGiveUpItem = false;
            break;
        case PlayerBotCommandType::GIVE_UP_ITEM:
            isFindItem = false;
            isCollectItem = false;
            isGiveUpItem = true;
            break;
        default:
            break;
    }
}

float CollectAI::Range() const {
    // With MinRange 5 and MaxRange 14, a level 4 bot gets 5 + 9 * 3/9 = 8. Without a tuning record
    // both ends are 0.
    return BotLevel::Value(Data().MinRange, Data().MaxRange, BotMgr().GetLevel());
}

void CollectAI::OnUpdate(float) {
    if (taking_) {
        ItemOnMap* item = collectingItem.get();
        // Catches a pick-up that ended without a stop notice: the item is gone, or its taker is no
        // longer this bot.
        if (!item || item->playerTaking.get() != playerMgr.get()) {
            Ignore(item);
            Forget();
            Stop(item);
        }
    }
    if (!isCollectItem) {
        if (FindItem()) CheckCollecting();
    } else {
        CheckCollecting();
    }
    CheckIgnore();
}

bool CollectAI::FindItem() {
    PlayerManager* manager = playerMgr.get();
    if (!manager) return false;
    World& world = manager->world();
    auto hits = PhysicsWorld::Of(world).OverlapSphere(manager->GetPosition(), Range(),
                                                      Layers::Mask({LayerNames::ITEM_ON_MAP}), true);
    auto* skill = manager->gameObject().GetComponent<PlayerSkill>();
    for (Collider* collider : hits) {
        GameObject& object = collider->gameObject();
        if (!object.CompareTag(TagContant::ITEM_ON_MAP)) continue;
        auto* item = object.GetComponent<ItemOnMap>();
        // The cheap refusals come first; an ignored item stays out even while it can be taken.
        if (!item || !item->CanTake() || listIgnoreItems.count(item->itemId)) continue;
        bool wanted = false;
        if (item->IsWeapon()) {
            // A character without a PlayerSkill wants no weapon at all.
            wanted = skill && skill->CheckSkillTake(item->skillType, item->skillLevel);
        } else {
            wanted = manager->CanTakeItem(item->itemType);
        }
        if (!wanted) continue;

        // If the brain did not answer the last find with COLLECT_ITEM, the search runs again on
        // the next update. Dropping the old choice first keeps handlers from piling up on items.
        Forget();
        collectingItem = Ref<ItemOnMap>(item);
        curCollectingTimes = world.time().time;
        ItemOnMap* raw = item;
        startEvent_ = item->OnStart.Add([this, raw](PlayerManager& taker) { OnItemStart(*raw, taker); });
        stopEvent_ = item->OnStop.Add([this, raw](PlayerManager&) { OnItemStop(*raw); });
        PlayerBotEvent found;
        found.EventType = PlayerBotEventType::FOUND_ITEM;
        found.item = collectingItem;
        // The choice and its handlers must be in place by now, because COLLECT_ITEM can arrive
        // within this call.
        BotMgr().HandleEvent(found);
        return true;
    }
    return false;
}

void CollectAI::CheckCollecting() {
    PlayerManager* manager = playerMgr.get();
    if (!manager) return;
    // An item found at second 12 is given up on the first update after second 22.
    if (manager->world().time().time - curCollectingTimes <= updateCollectingTimes) return;
    GiveUp();
}

void CollectAI::GiveUp() {
    // An item that has vanished still leaves its subscription id, so its loss is reported once;
    // after Forget a repeated call does nothing.
    if (!collectingItem && startEvent_ == 0) return;
    Ignore(collectingItem.get());
    Forget();
    PlayerBotEvent stop;
    stop.EventType = PlayerBotEventType::STOP_COLLECT_ITEM;
    BotMgr().HandleEvent(stop);
}

void CollectAI::CheckIgnore() {
    PlayerManager* manager = playerMgr.get();
    if (!manager) return;
    const float now = manager->world().time().time;
    if (now - curIgnoreTimes < updateIgnoreTimes) return;
    curIgnoreTimes = now;
    // The whole list goes at once, whatever the age of an entry: after an emptying at second 20,
    // an item ignored at second 29 can be chosen again at second 30.
    listIgnoreItems.clear();
}

void CollectAI::OnItemStart(ItemOnMap& item, PlayerManager& taker) {
    PlayerBotEvent e;
    e.item = Ref<ItemOnMap>(&item);
    // Somebody else was faster: the item is skipped and the collecting ends.
    if (&taker != playerMgr.get()) {
        Ignore(&item);
        Forget();
        e.EventType = PlayerBotEventType::STOP_COLLECT_ITEM;
    } else {
        taking_ = true;
        e.EventType = PlayerBotEventType::START_COLLECT_ITEM;
    }
    BotMgr().HandleEvent(e);
}

void CollectAI::OnItemStop(ItemOnMap& item) {
    // The pick-up is over: this item is not ours to wait for.
    Forget();
    Stop(&item);
}

void CollectAI::Stop(ItemOnMap* item) {
    PlayerBotEvent e;
    e.EventType = PlayerBotEventType::STOP_COLLECT_ITEM;
    e.item = Ref<ItemOnMap>(item);
    BotMgr().HandleEvent(e);
}

void CollectAI::Ignore(ItemOnMap* item) {
    if (item) listIgnoreItems.insert(item->itemId);
}

void CollectAI::Forget() {
    // If the item is gone there is nothing to unsubscribe from, but the ids must still be reset,
    // since GiveUp reads them.
    if (ItemOnMap* item = collectingItem.get()) {
        item->OnStart.Remove(startEvent_);
        item->OnStop.Remove(stopEvent_);
    }
    startEvent_ = stopEvent_ = 0;
    taking_ = false;
    collectingItem = Ref<ItemOnMap>();
}

}  // namespace kestrel
