/*
 * Turns the brain's commands into a target, the target into a destination and the destination into
 * a path request. The finished path comes back through OnPathComplete into the follower, and each
 * update steers towards a point a little ahead on it. SearchPath is the one place that requests a
 * path, and it restarts the renewal clock. A bot that makes no headway searches again or, on its
 * way to an item, has CollectAI give the item up.
 */
#include "bots/MovementAI.h"

#include "arena/ItemOnMap.h"
#include "arena/MapScaler.h"
#include "bots/CollectAI.h"
#include "bots/PlayerBot.h"
#include "character/PlayerManager.h"
#include "data/HeroesBotConfig.h"
#include "foundation/Util.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/pathfinding/PathAgent.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace kestrel {

void MovementAI::OnInitiate(PlayerManager& manager, PlayerBot& bot) {
    BaseAIGeneric::OnInitiate(manager, bot);
    PathAgent* found = manager.gameObject().GetComponent<PathAgent>();
    if (!found) found = &manager.gameObject().AddComponent<PathAgent>();
    agent = Ref<PathAgent>(found);
    // The brain removes this subscription (OnExit) before its behaviours go.
    pathEvent_ = found->pathCompleted.Add([this](const Path& path) { OnPathComplete(path); });
    mapScaler = Ref<MapScaler>(manager.world().FindObjectOfType<MapScaler>(true));

    const MovementAIData& d = Data();
    float t = 0;
    if (const HeroesBotConfig* tuning = BotTunings::BotConfig(manager.world())) {
        // Needs the bot's level, which the brain draws before it sets up its behaviours. With
        // levels 1 to 7 and distances 0 to 20, level 4 gives t = 3/6 and a radius of 10.
        t = BotLevel::Fraction(bot.GetLevel(), tuning->MinLevel, tuning->MaxLevel);
    } else {
        // Without a bot tuning the radius is drawn at random between the two distances.
        t = Util::rng(manager.world()).Value();
    }
    UpdateDistance = d.MinDistance + (d.MaxDisntance - d.MinDistance) * t;
}

void MovementAI::OnExit() {
    if (PathAgent* a = agent.get()) a->pathCompleted.Remove(pathEvent_);
    pathEvent_ = 0;
}

void MovementAI::OnCommand(const PlayerBotCommand& command) {
    switch (command.CommandType) {
        case PlayerBotCommandType::FIND_ITEM:
        case PlayerBotCommandType::FIND_PLAYER:
        case PlayerBotCommandType::GIVE_UP_PLAYER:
            // With no target, Destination picks a roaming spot; a leftover item or player would
            // still draw the bot.
            target = Ref<Component>();
            toItem_ = false;
            SearchPath();
            break;
        case PlayerBotCommandType::COLLECT_ITEM:
            target =
                command.item ? Ref<Component>(static_cast<Component*>(command.item.get())) : Ref<Component>();
            targetDistance = 0;
            toItem_ = target.get() != nullptr;
            SearchPath();
            break;
        case PlayerBotCommandType::CHASE_PLAYER:
            target = command.player ? Ref<Component>(static_cast<Component*>(command.player.get()))
                                    : Ref<Component>();
            // The bot heads for points 5 units around the player, not for the player itself.
            targetDistance = 5;
            toItem_ = false;
            SearchPath();
            break;
        case PlayerBotCommandType::FIND_SAFE_AREA:
            // No target is needed: for a bot outside the active zone, Destination chooses a spot
            // around the zone's centre.
            target = Ref<Component>();
            toItem_ = false;
            targetDistance = 0;
            SearchPath();
            break;
        case PlayerBotCommandType::GIVE_UP_ITEM:
            break;
    }
}

void MovementAI::OnUpdate(float) {
    PlayerManager* manager = playerMgr.get();
    if (!manager) return;
    const float now = manager->world().time().time;
    MapScaler* zone = mapScaler.get();
    // The zone can shrink past a destination that was inside when chosen, so this is tested on
    // each update and does not wait for the renewal time.
    const bool endOutside = zone && zone->isActive && !zone->IsContain(cacheEndPosition);
    if ((now - currentRandomTimes >= randomTimes && !waitingForPathCalculation) || endOutside) SearchPath();

    Advance();
    curPosition = manager->GetPosition();
    if (remainingDistance == 0 && toItem_) {
        // The path ends short of the item when the item lies by a wall, off the walkable
        // grid: the last stretch is walked straight at it.
        if (Component* t = target.get()) desPosition = t->transform().position();
    }
    glm::vec3 delta = desPosition - curPosition;
    // Steering is flat; a height difference must neither slow the bot nor count as distance left.
    delta.y = 0;
    const float length = glm::length(delta);
    // Standing exactly on the point gives length 0, and dividing by it would spoil the direction.
    const glm::vec3 direction = length > 0 ? delta / length : glm::vec3(0.0f);
    if (remainingDistance == 0) {
        // Makes the renewal due on the next update, provided the world clock has reached
        // `randomTimes` and no path is pending.
        currentRandomTimes = 0;
        // At the end of a path to an item it is not taking, the bot has not arrived: it keeps
        // counting as walking, so the blocked rule gives the item up.
        if (BotMgr().IsCollectItem || (length <= 0.01f && !toItem_)) {
            walking = false;
            manager->UpdateMoverment(glm::vec2(0.0f));
            return;
        }
    }
    glm::vec3 moved = curPosition - walkAnchor;
    moved.y = 0;
    // The anchor moves along whenever the bot gets more than kFollowRadius away from it, so only
    // lack of headway lets the time run up. An anchor set at second 20 and not left by second 23
    // counts as blocked.
    if (!walking || glm::length(moved) > kFollowRadius) {
        walking = true;
        walkAnchor = curPosition;
        walkAnchorTime = now;
    } else if (now - walkAnchorTime >= kBlockedSeconds && (toItem_ || !waitingForPathCalculation)) {
        // Restarted before OnBlocked, so a bot that stays stuck triggers it once per
        // kBlockedSeconds and not on every update.
        walkAnchorTime = now;
        OnBlocked();
    }
    manager->UpdateMoverment({direction.x, direction.z});
}

void MovementAI::OnBlocked() {
    if (toItem_ && target.get()) {
        // Ends in a new command (FIND_ITEM or FIND_PLAYER) that clears the target and searches.
        if (CollectAI* collect = BotMgr().GetCollectAI()) {
            collect->GiveUp();
            // GiveUp normally reaches OnCommand before it returns, which clears `toItem_` and has
            // already searched. If CollectAI had no item to give up, no command came and the
            // target is dropped below.
            if (!toItem_) return;
        }
        toItem_ = false;
        target = Ref<Component>();
    }
    SearchPath();
}

void MovementAI::Advance() {
    PlayerManager* manager = playerMgr.get();
    // Callers must have checked that the manager exists.
    const glm::vec3 position = manager->GetPosition();
    if (follower.valid()) {
        follower.MoveToCircleIntersection(position, kFollowRadius);
        remainingDistance = follower.remainingDistance();
        desPosition = follower.position();
    } else {
        remainingDistance = 0;
        // Without a path the bot's own position is the goal, so the direction becomes zero and it
        // stands still.
        desPosition = position;
    }
}

void MovementAI::SearchPath() {
    PlayerManager* manager = playerMgr.get();
    PathAgent* a = agent.get();
    if (!manager || !a) return;
    // Set before StartPath, so that a completion arriving within that call is not overwritten.
    waitingForPathCalculation = true;
    currentRandomTimes = manager->world().time().time;
    cacheStartPosition = manager->GetPosition();
    cacheEndPosition = Destination();
    a->CancelCurrent();
    a->StartPath(cacheStartPosition, cacheEndPosition);
}

glm::vec3 MovementAI::Destination() {
    if (isDebug) return debugTarget;
    PlayerManager* manager = playerMgr.get();
    Random& rng = Util::rng(manager->world());
    if (Component* t = target.get()) {
        // A random point on the unit sphere.
        const float z = rng.Range(-1.0f, 1.0f);
        const float angle = rng.Range(0.0f, 6.2831853f);
        // Taking the height and the angle evenly spreads the points evenly over the sphere. Height
        // 0.6 gives r = 0.8; at angle 0 and distance 5 the offset is (4, 3, 0). The max keeps
        // rounding from putting a negative number under the root.
        const float r = std::sqrt(std::max(0.0f, 1 - z * z));
        glm::vec3 onSphere{r * std::cos(angle), z, r * std::sin(angle)};
        return t->transform().position() + onSphere * targetDistance;
    }
    MapScaler* zone = mapScaler.get();
    float d = UpdateDistance;
    // Keeps the roaming step from exceeding the zone's range as the zone shrinks.
    if (zone && zone->isActive) d = std::min(zone->GetMapRange(), UpdateDistance);
    const float a = rng.Range(-1.0f, 1.0f);
    const float b = rng.Range(-1.0f, 1.0f);
    // A spot in a square, not a circle: with d = 10, a = 0.5 and b = -1 the offset is (5, 0, -10).
    const glm::vec3 offset{a * d, 0.0f, b * d};
    const glm::vec3 position = manager->GetPosition();
    if (zone && zone->isActive && !zone->IsContain(position)) {
        glm::vec3 centre = zone->transform().position();
        centre.y = position.y;
        return centre + offset;
    }
    // This spot may lie outside the active zone; OnUpdate then notices and searches again.
    return position + offset;
}

void MovementAI::OnPathComplete(const Path& path) {
    waitingForPathCalculation = false;
    // After a failed search the follower keeps its earlier path.
    if (!path.success()) return;
    PlayerManager* manager = playerMgr.get();
    if (!manager) return;
    std::vector<glm::vec3> points = path.points;
    // Doubling a lone point gives the follower a start and an end.
    if (points.size() == 1) points.push_back(points.front());
    follower.Clear();
    follower.SetPath(std::move(points));
    const glm::vec3 position = manager->GetPosition();
    // The bot may have walked on since the request, so the follower is moved up in two steps: for
    // a start at x = 0 and a bot now at x = 2, first to the point nearest x = 1, then to the one
    // nearest x = 2.
    follower.MoveToClosestPoint((position + path.requestedStart) * 0.5f);
    follower.MoveToClosestPoint(position);
    // Refreshes the steering point and remaining distance, which still describe the old path.
    Advance();
}

}  // namespace kestrel
