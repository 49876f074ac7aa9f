#pragma once
// Looks for takeable items around the bot and reports them; follows the pick-up of the
// item it chose. An item it gave up (taken by somebody else, not reached within
// `updateCollectingTimes`, or out of the bot's way: GiveUp) is skipped until the ignore list
// is emptied. A pick-up broken off without the item's stop notice (the bot was pushed off it,
// or the item was knocked away) ends the collecting and skips the item, as a take by another does.
#include "bots/BaseAIGeneric.h"
#include "bots/CollectAIData.h"
#include "platform/base/Event.h"
#include "platform/core/Ref.h"

#include <set>

namespace kestrel {

class ItemOnMap;

class CollectAI : public BaseAIGeneric<CollectAIData> {
public:
    Ref<ItemOnMap> collectingItem;
    bool isFindItem = false;
    bool isCollectItem = false;
    bool isGiveUpItem = false;
    float curCollectingTimes = 0;
    float updateCollectingTimes = 10;
    float curIgnoreTimes = 0;
    float updateIgnoreTimes = 10;
    std::set<int> listIgnoreItems;

    CollectAI() { type = AIType::Collect; }
    std::string GetName() const override { return "CollectAI"; }

    void OnInitiate(PlayerManager& manager, PlayerBot& bot) override;
    void OnExit() override;
    void OnUpdate(float deltaTime) override;
    void OnCommand(const PlayerBotCommand& command) override;

    // The first takeable item in range (raises FOUND_ITEM); true when one was chosen.
    bool FindItem();
    void CheckCollecting();
    void CheckIgnore();
    float Range() const;

    // Drops the chosen item (it cannot be reached) and tells the brain the collecting stopped.
    void GiveUp();

    void OnItemStart(ItemOnMap& item, PlayerManager& taker);
    void OnItemStop(ItemOnMap& item);

private:
    void Ignore(ItemOnMap* item);
    void Forget();
    void Stop(ItemOnMap* item);
    EventId startEvent_ = 0, stopEvent_ = 0;
    bool taking_ = false;  // the chosen item's pick-up by this bot is running
};

}  // namespace kestrel
