/*
 * Sets up the four behaviours, ticks them and keeps the state that decides how their events are
 * answered. An event enters through HandleEvent, which may send a command to all behaviours
 * through ActiveCommand; all of this runs as nested calls within the same tick. The state changes
 * by timer, on leaving the map, or when a chasing bot finds a health item. The level must be drawn
 * before the behaviours are set up, since they read it.
 */
#include "bots/PlayerBot.h"

#include "arena/ItemOnMap.h"
#include "battle/GameManager.h"
#include "bots/AttackAI.h"
#include "bots/BotLevel.h"
#include "bots/BotTunings.h"
#include "bots/CollectAI.h"
#include "bots/MovementAI.h"
#include "bots/SkillAI.h"
#include "character/PlayerManager.h"
#include "combat/PlayerSkill.h"
#include "data/HeroesBotConfig.h"
#include "foundation/Util.h"
#include "platform/base/Log.h"
#include "platform/core/World.h"

#include <algorithm>
#include <cmath>

namespace kestrel {

int PlayerBot::LevelFor(const HeroesBotConfig* tuning, float r) {
    // The cast cuts off the fraction: r = 0.5 gives 5.5 and so level 5, and level 10 comes only
    // from r = 1.
    if (!tuning) return static_cast<int>(1.0f + 9.0f * r);
    return static_cast<int>(float(tuning->MinLevel) + float(tuning->MaxLevel - tuning->MinLevel) * r);
}

float PlayerBot::PercentHPFor(const HeroesBotConfig* tuning, int botLevel) {
    if (!tuning) return 0.5f;
    // With levels 1 to 7 and thresholds 0.2 to 0.8, level 4 gives t = 0.5 and a threshold of 0.5.
    const float t = BotLevel::Fraction(botLevel, tuning->MinLevel, tuning->MaxLevel);
    return tuning->MinPercentHP + (tuning->MaxPercentHP - tuning->MinPercentHP) * t;
}

float PlayerBot::StateTimesFor(const HeroesBotConfig* tuning, int botLevel) {
    if (!tuning) {
        const float t = BotLevel::Fraction(botLevel, PLAYER_BOT_MIN_LEVEL, PLAYER_BOT_MAX_LEVEL);
        // At level 4, t is 3/9, so a state lasts 30 + 30 / 3 = 40 seconds.
        return PLAYER_BOT_MIN_STATE_TIMES + (PLAYER_BOT_MAX_STATE_TIMES - PLAYER_BOT_MIN_STATE_TIMES) * t;
    }
    const float t = BotLevel::Fraction(botLevel, tuning->MinLevel, tuning->MaxLevel);
    return tuning->MinStateTimes + (tuning->MaxStateTimes - tuning->MinStateTimes) * t;
}

void PlayerBot::OnInitiate(PlayerManager& manager) {
    BasePlayerComponent::OnInitiate(manager);
    const HeroesBotConfig* tuning = BotTunings::BotConfig(world());
    level = LevelFor(tuning, Util::rng(world()).Value());
    UpdatePercentHP = PercentHPFor(tuning, level);

    isBot = manager.IsBot();
    isMine = manager.IsMine;
    if (isBot || pilot) {
        // `dicAI` points into objects that `listAI` owns, so both are emptied together.
        listAI.clear();
        dicAI.clear();
        // The order counts: commands and updates reach the behaviours in this sequence. An item
        // found by CollectAI starts a path search at once, but MovementAI has already had its
        // update and walks from the next tick.
        listAI.push_back(std::make_unique<MovementAI>());
        listAI.push_back(std::make_unique<CollectAI>());
        listAI.push_back(std::make_unique<AttackAI>());
        listAI.push_back(std::make_unique<SkillAI>());
        for (auto& ai : listAI) {
            ai->OnInitiate(manager, *this);
            const std::string name = ai->GetName();
            // The name must equal what TypeName gives for the class, or GetAI will not find the
            // behaviour. On a duplicate the first entry stays; the second is still updated but
            // cannot be looked up.
            if (!dicAI.emplace(name, ai.get()).second) Log::Error("Duplicated ai {0}", name);
        }
        // A second pass, so that each behaviour is entered only after all of them are set up and
        // can be found.
        for (auto& ai : listAI) ai->OnEnter();
    }

    // The handlers hold a reference and not `this`: the battle's start notice can come after this
    // bot is gone, and then does nothing.
    Ref<PlayerBot> self(this);
    skillBegin_ = manager.OnCurrentSkillBegin.Add([self] {
        if (PlayerBot* bot = self.get()) bot->IsUseSkill = true;
    });
    skillEnd_ = manager.OnCurrentSkillEnd.Add([self] {
        if (PlayerBot* bot = self.get()) bot->IsUseSkill = false;
    });
    if (GameManager* battle = GameManager::Of(world())) {
        if (battle->IsPlaying()) {
            isStart = true;
        } else {
            battle->OnGameStart.Add([self](bool) {
                if (PlayerBot* bot = self.get()) bot->isStart = true;
            });
        }
    }

    UpdateStateTimes = StateTimesFor(tuning, level);
    // Runs even before the battle starts, so the first path search may already be under way; Tick
    // keeps the bot from walking until then.
    ChangeState(PlayerBotState::STATE_COLLECT);
}

void PlayerBot::OnOwnerChanged(PlayerManager& manager) {
    isBot = manager.IsBot();
    isMine = manager.IsMine;
    // A character handed away needs nothing more, since Active() is now false and Tick stops
    // early.
    if (!isMine || !(isBot || pilot)) return;
    // Values left from before the change must not linger; a stale IsCollectItem would hold the bot
    // still at the end of each path.
    IsUseSkill = false;
    IsCollectItem = false;
    // The attack behaviour is told of each weapon already held, as if it had just been activated,
    // before the state choice below asks it CanAttack.
    if (AttackAI* attack = GetAttackAI()) {
        if (auto* skills = manager.GetPlayerComponent<PlayerSkill>()) {
            for (CommonSkillType type : AttackAI::kWeaponOrder) {
                ISkillBase* weapon = skills->GetActiveSkill(type);
                const CommonSkillLevel held = weapon ? weapon->GetCommonSkillLevel() : CommonSkillLevel::none;
                if (held > CommonSkillLevel::none) attack->OnSkillActived(type, held);
            }
        }
    }
    // ChangeState ignores a change to the current state, so without this reset the behaviours
    // might get no command.
    CurrentState = PlayerBotState::STATE_NONE;
    ChangeState(GetUpdateState());
}

void PlayerBot::OnDestroy() {
    // Behaviours drop their subscriptions on the path agent and the chosen item here, while they
    // still exist.
    for (auto& ai : listAI) ai->OnExit();
    if (PlayerManager* manager = PlayerMgr()) {
        manager->OnCurrentSkillBegin.Remove(skillBegin_);
        manager->OnCurrentSkillEnd.Remove(skillEnd_);
    }
}

BaseAI* PlayerBot::FindAI(const std::string& name) const {
    auto it = dicAI.find(name);
    // A character that is neither a bot nor piloted has no behaviours, so the getters built on
    // this can return null.
    return it == dicAI.end() ? nullptr : it->second;
}
MovementAI* PlayerBot::GetMovementAI() const { return GetAI<MovementAI>(); }
CollectAI* PlayerBot::GetCollectAI() const { return GetAI<CollectAI>(); }
AttackAI* PlayerBot::GetAttackAI() const { return GetAI<AttackAI>(); }
SkillAI* PlayerBot::GetSkillAI() const { return GetAI<SkillAI>(); }

void PlayerBot::Update() { Tick(world().time().deltaTime); }

void PlayerBot::Tick(float deltaTime) {
    PlayerManager* manager = PlayerMgr();
    if (!manager) return;
    // Read again on every tick, because control of the character can change during the battle.
    isBot = manager->IsBot();
    isMine = manager->IsMine;
    if (!Active() || manager->IsDead) return;
    UpdateBotState();
    UpdateBotItem();
    // Stops only the behaviours: state changes and healing above go on while the movement time
    // scale is 0.
    if (manager->TimeScaleMoverment() == 0) return;
    for (auto& ai : listAI) ai->OnUpdate(deltaTime);
}

void PlayerBot::UpdateBotState() {
    PlayerManager* manager = PlayerMgr();
    if (manager->IsOutsideMap) {
        // Takes precedence over the timer. Repeated calls while outside do nothing, so the safe
        // state is timed from its start: begun at second 100 with a 40 second limit, it lasts
        // until second 140 even if the bot is back inside at 110.
        ChangeState(PlayerBotState::STATE_SAFE);
        return;
    }
    // If the choice is the same state again, ChangeState does not restart the time, so the choice
    // is then made on every tick until it differs.
    if (world().time().time - CurrentStateTimes >= UpdateStateTimes) ChangeState(GetUpdateState());
}

PlayerBotState PlayerBot::GetUpdateState() const {
    PlayerManager* manager = PlayerMgr();
    if (manager && manager->IsOutsideMap) return PlayerBotState::STATE_SAFE;
    AttackAI* attack = GetAttackAI();
    if (attack && attack->CanAttack()) return PlayerBotState::STATE_ATTACK;
    return PlayerBotState::STATE_COLLECT;
}

void PlayerBot::UpdateBotItem() {
    PlayerManager* manager = PlayerMgr();
    const int maxHealth = manager->MaxHealth();
    // A maximum of 0 counts as full health, which avoids the division and the healing.
    CurrentPercentHP = maxHealth > 0 ? std::clamp(float(manager->Health()) / float(maxHealth), 0.0f, 1.0f) : 1.0f;
    // With a threshold of 0.5, 45 of 100 health asks for a health item and 50 does not. This
    // repeats on each tick while health is low.
    if (CurrentPercentHP < UpdatePercentHP) manager->ApplyItem(ItemType::hp);
}

void PlayerBot::Send(PlayerBotCommandType type) {
    PlayerBotCommand command;
    command.CommandType = type;
    ActiveCommand(command);
}

void PlayerBot::ChangeState(PlayerBotState next) {
    if (next == CurrentState) return;
    // Set before the command goes out, because a behaviour may answer with an event, and
    // HandleEvent decides by the current state.
    CurrentState = next;
    CurrentStateTimes = world().time().time;
    switch (next) {
        case PlayerBotState::STATE_COLLECT: Send(PlayerBotCommandType::FIND_ITEM); break;
        case PlayerBotState::STATE_ATTACK: Send(PlayerBotCommandType::FIND_PLAYER); break;
        case PlayerBotState::STATE_SAFE: Send(PlayerBotCommandType::FIND_SAFE_AREA); break;
        case PlayerBotState::STATE_NONE: break;
    }
    OnStateChanged.Invoke(next);
}

void PlayerBot::ActiveCommand(const PlayerBotCommand& command) {
    for (auto& ai : listAI) ai->OnCommand(command);
}

void PlayerBot::HandleEvent(const PlayerBotEvent& event) {
    AttackAI* attack = GetAttackAI();
    switch (event.EventType) {
        case PlayerBotEventType::FOUND_ITEM: {
            PlayerBotCommand collect;
            collect.CommandType = PlayerBotCommandType::COLLECT_ITEM;
            collect.item = event.item;
            if (CurrentState == PlayerBotState::STATE_COLLECT) {
                ActiveCommand(collect);
            } else if (attack && attack->IsChasePlayer) {
                ItemOnMap* item = event.item.get();
                if (item && item->itemType == ItemType::hp) {
                    // Must come before the collect command: it sends FIND_ITEM, which clears the
                    // movement target that COLLECT_ITEM then sets.
                    ChangeState(PlayerBotState::STATE_COLLECT);
                    ActiveCommand(collect);
                }
            } else {
                // Outside the collect state the item is fetched without changing state, so when
                // collecting stops, the bot goes back to FIND_PLAYER.
                ActiveCommand(collect);
            }
            break;
        }
        case PlayerBotEventType::START_COLLECT_ITEM: IsCollectItem = true; break;
        case PlayerBotEventType::STOP_COLLECT_ITEM:
            IsCollectItem = false;
            // Also the way out of a blocked walk: this command clears MovementAI's target and
            // starts a new search.
            Send(CurrentState == PlayerBotState::STATE_COLLECT ? PlayerBotCommandType::FIND_ITEM
                                                               : PlayerBotCommandType::FIND_PLAYER);
            break;
        case PlayerBotEventType::FOUND_PLAYER:
            // CanAttack is asked again, since it may have changed after the attack state was
            // chosen.
            if (CurrentState == PlayerBotState::STATE_ATTACK && attack && attack->CanAttack()) {
                PlayerBotCommand chase;
                chase.CommandType = PlayerBotCommandType::CHASE_PLAYER;
                chase.player = event.player;
                ActiveCommand(chase);
            }
            break;
        case PlayerBotEventType::LOST_PLAYER:
            if (CurrentState == PlayerBotState::STATE_ATTACK) Send(PlayerBotCommandType::GIVE_UP_PLAYER);
            break;
        case PlayerBotEventType::FOUND_BOT: break;
    }
}

}  // namespace kestrel
