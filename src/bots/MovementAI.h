#pragma once
// Walks the bot along paths from the world's path finding: roaming between random spots,
// to an item, after a target, or back into the zone. A new path is searched every
// `randomTimes` seconds, at every path end and whenever the last destination fell outside
// the shrinking zone.
#include "bots/BaseAIGeneric.h"
#include "bots/MovementAIData.h"
#include "platform/base/Event.h"
#include "platform/core/Ref.h"
#include "platform/pathfinding/PathFollower.h"

#include <glm/vec3.hpp>

#include <optional>

namespace kestrel {

class MapScaler;
class PathAgent;
class Transform;
struct Path;

class MovementAI : public BaseAIGeneric<MovementAIData> {
public:
    static constexpr float kFollowRadius = 0.5f;
    // A bot that walks but stays within kFollowRadius of one spot this long (pushing into a
    // wall, a corner or another bot in a narrow way, or at the end of a path that stops short
    // of its item) searches a new path at once rather than at the next renewal; when it walks
    // to an item, the item is given up instead (a new search gives the same path again).
    static constexpr float kBlockedSeconds = 3.0f;

    float randomTimes = 10;
    float currentRandomTimes = -10;
    Ref<Component> target;  // the target's transform is this component's; none = roam
    float targetDistance = 0;
    float UpdateDistance = 0;
    glm::vec3 curPosition{0.0f};
    glm::vec3 desPosition{0.0f};
    float remainingDistance = 0;
    bool waitingForPathCalculation = false;
    glm::vec3 walkAnchor{0.0f};  // where the current walk last made headway
    float walkAnchorTime = 0;
    bool walking = false;
    glm::vec3 cacheStartPosition{0.0f};
    glm::vec3 cacheEndPosition{0.0f};
    Ref<MapScaler> mapScaler;
    Ref<PathAgent> agent;
    PathFollower follower;
    bool isDebug = false;
    glm::vec3 debugTarget{0.0f};

    MovementAI() { type = AIType::Movement; }
    std::string GetName() const override { return "MovementAI"; }

    glm::vec3 CacheStartPosition() const { return cacheStartPosition; }
    glm::vec3 CacheEndPosition() const { return cacheEndPosition; }
    bool HasPath() const { return follower.valid(); }

    void OnInitiate(PlayerManager& manager, PlayerBot& bot) override;
    void OnExit() override;
    void OnUpdate(float deltaTime) override;
    void OnCommand(const PlayerBotCommand& command) override;

    void SearchPath();
    glm::vec3 Destination();
    void OnPathComplete(const Path& path);

private:
    void Advance();
    void OnBlocked();
    bool toItem_ = false;  // the target is an item to collect
    EventId pathEvent_ = 0;
};

}  // namespace kestrel
