#pragma once
// Base of a bot behaviour: it runs every frame the controller lets it, reacts to the
// controller's commands and reports what it notices back as events.
#include "bots/PlayerBotCommand.h"
#include "bots/PlayerBotTypes.h"
#include "platform/core/Ref.h"

#include <string>

namespace kestrel {

class PlayerBot;
class PlayerManager;

class BaseAI {
public:
    AIType type = AIType::None;
    Ref<PlayerManager> playerMgr;

    virtual ~BaseAI() = default;
    virtual void OnInitiate(PlayerManager& manager, PlayerBot& bot) {
        playerMgr = Ref<PlayerManager>(&manager);
        bot_ = &bot;
    }
    virtual void OnEnter() {}
    virtual void OnExit() {}
    virtual void OnUpdate(float /*deltaTime*/) {}
    virtual void OnCommand(const PlayerBotCommand& /*command*/) {}
    virtual std::string GetName() const = 0;

    // The controller owns its behaviours, so this pointer lives exactly as long as they do.
    PlayerBot& BotMgr() const { return *bot_; }

private:
    PlayerBot* bot_ = nullptr;
};

}  // namespace kestrel
