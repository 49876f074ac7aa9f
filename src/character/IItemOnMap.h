#pragma once
// An item lying on the map, found on the object of a collider tagged "ItemOnMap".
// Taking runs over time; the item calls `onTaken` when the pick-up completes.
#include "foundation/CommonSkillLevel.h"
#include "foundation/CommonSkillType.h"
#include "foundation/ItemType.h"

#include <functional>

namespace kestrel {

class PlayerManager;

class IItemOnMap {
public:
    virtual ~IItemOnMap() = default;
    virtual ItemType GetItemType() const = 0;
    // For weapons: the weapon and grade it gives.
    virtual CommonSkillType GetSkillType() const = 0;
    virtual CommonSkillLevel GetSkillLevel() const = 0;
    // Can be taken now (not already being taken, not gone).
    virtual bool CanTake() const = 0;
    virtual void StartTake(PlayerManager& taker, std::function<void()> onTaken) = 0;
    // Refused: the local human's hero is told why.
    virtual void DoNotTake(bool refused, bool isLocalHuman) = 0;
    // The taker walked away before the pick-up completed.
    virtual void Dispose(PlayerManager& taker) = 0;
};

}  // namespace kestrel
