#pragma once
// Looks for takeable items around the bot and reports them; follows the pick-up of the
// item it chose. An item it gave up (taken by somebody else, or not reached within
// `updateCollectingTimes`) is skipped until the ignore list is emptied.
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

    void OnItemStart(ItemOnMap& item, PlayerManager& taker);
    void OnItemStop(ItemOnMap& item);

private:
    void Ignore(ItemOnMap* item);
    void Forget();
    EventId startEvent_ = 0, stopEvent_ = 0;
};

}  // namespace kestrel
