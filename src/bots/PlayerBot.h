#pragma once
// The brain of a bot character: four behaviours (movement, collect, attack, private skill)
// and a state machine over them: gather weapons and items, attack, or run back into the
// safe zone. Behaviours report events (HandleEvent); the controller answers with commands
// to all four at once. Runs only on the client that controls the character, once the
// battle has started (the battle's start notification, or DoStart).
//
// `pilot` lets the same brain drive a human's character (the headless local player).
#include "bots/BaseAI.h"
#include "bots/PlayerBotEvent.h"
#include "bots/PlayerBotTypes.h"
#include "character/BasePlayerComponent.h"
#include "foundation/CommonSkillType.h"
#include "platform/base/Event.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestrel {

class AttackAI;
class CollectAI;
class HeroesBotConfig;
class MovementAI;
class SkillAI;

class PlayerBot : public BasePlayerComponent {
public:
    static constexpr int PLAYER_BOT_MIN_LEVEL = 1;
    static constexpr int PLAYER_BOT_MAX_LEVEL = 10;
    static constexpr float PLAYER_BOT_MIN_STATE_TIMES = 30.0f;
    static constexpr float PLAYER_BOT_MAX_STATE_TIMES = 60.0f;

    std::int32_t level = 1;
    PlayerBotAttackType attackType = PlayerBotAttackType::Normal;
    PlayerBotCollectType collectType = PlayerBotCollectType::Normal;
    PlayerBotMovementType movementType = PlayerBotMovementType::Normal;
    PlayerBotFindItemType findItemType = PlayerBotFindItemType::Normal;
    PlayerBotFindPlayerType findPlayerType = PlayerBotFindPlayerType::Normal;
    bool isBot = false;
    bool isMine = false;
    bool isStart = false;
    bool IsUseSkill = false;
    bool IsCollectItem = false;
    bool pilot = false;  // drive a character that is not a bot
    std::vector<std::unique_ptr<BaseAI>> listAI;
    std::map<std::string, BaseAI*> dicAI;
    PlayerBotState CurrentState = PlayerBotState::STATE_NONE;
    float UpdateStateTimes = PLAYER_BOT_MIN_STATE_TIMES;
    float CurrentStateTimes = 0;
    float UpdatePercentHP = 0.5f;
    float CurrentPercentHP = 1;

    // Every state change (after the command went out): for logs and tests.
    Event<PlayerBotState> OnStateChanged;
    // Every weapon shot or skill the brain fired (default_skill: the hero's own skill).
    Event<CommonSkillType> OnFired;

    // Level and health threshold from the bot tuning (null: the fixed defaults) and a
    // uniform r in [0, 1].
    static int LevelFor(const HeroesBotConfig* tuning, float r);
    static float PercentHPFor(const HeroesBotConfig* tuning, int level);
    static float StateTimesFor(const HeroesBotConfig* tuning, int level);

    void OnInitiate(PlayerManager& manager) override;
    // This client took the character over (a new master takes its predecessor's bots):
    // the brain, idle while it was a copy, learns the weapons the character holds and
    // chooses its state afresh. Handed away, it goes idle.
    void OnOwnerChanged(PlayerManager& manager) override;

    bool IsBot() const { return isBot; }
    bool IsMine() const { return isMine; }
    bool IsStart() const { return isStart; }
    bool Active() const { return (isBot || pilot) && isMine && isStart; }
    PlayerBotAttackType AttackType() const { return attackType; }
    PlayerBotCollectType CollectType() const { return collectType; }
    PlayerBotMovementType MovementType() const { return movementType; }
    PlayerBotFindItemType FindItemType() const { return findItemType; }
    PlayerBotFindPlayerType FindPlayerType() const { return findPlayerType; }
    int GetLevel() const { return level; }

    template <class T>
    T* GetAI() const;
    MovementAI* GetMovementAI() const;
    CollectAI* GetCollectAI() const;
    AttackAI* GetAttackAI() const;
    SkillAI* GetSkillAI() const;
    BaseAI* FindAI(const std::string& name) const;

    void HandleEvent(const PlayerBotEvent& event);
    void ActiveCommand(const PlayerBotCommand& command);
    void DecativeCommand(const PlayerBotCommand&) {}
    void ChangeState(PlayerBotState next);
    PlayerBotState GetUpdateState() const;
    void DoStart() { isStart = true; }

    // One frame of the brain (what Update runs).
    void Tick(float deltaTime);
    void Update() override;
    void OnDestroy() override;

private:
    void UpdateBotState();
    void UpdateBotItem();
    void Send(PlayerBotCommandType type);

    EventId skillBegin_ = 0, skillEnd_ = 0;
};

}  // namespace kestrel

#include "foundation/TypeName.h"

namespace kestrel {

template <class T>
T* PlayerBot::GetAI() const {
    return dynamic_cast<T*>(FindAI(TypeName<T>()));
}

}  // namespace kestrel
