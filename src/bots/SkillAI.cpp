/*
 * Picks one skill controller for the bot's hero at initiation, then forwards enter, exit and
 * update to it. The controller is handed the bot's movement and attack behaviours once, in OnInit,
 * before it gets any other call. From then on each update first checks that the bot is free and
 * then lets the controller decide whether to fire. For a hero without a controller these steps do
 * nothing.
 */
#include "bots/SkillAI.h"

#include "bots/AIBullController.h"
#include "bots/AICoCoController.h"
#include "bots/AIConfig.h"
#include "bots/AIDashController.h"
#include "bots/AIHealController.h"
#include "bots/AIImmortalController.h"
#include "bots/AISmashController.h"
#include "bots/AISmashLongController.h"
#include "bots/AISprayController.h"
#include "bots/BotTunings.h"
#include "bots/PlayerBot.h"
#include "character/PlayerManager.h"

namespace kestrel {

// Returns a fresh controller that the caller owns. A hero not listed gets null, which the other
// methods read as having no skill to fire.
std::unique_ptr<IAIPrivateSkillController> SkillAI::ControllerFor(HeroType hero) {
    switch (hero) {
        case HeroType::Tom:
            return std::make_unique<AIDashController>();
        case HeroType::Jenny:
            return std::make_unique<AISprayController>();
        case HeroType::Jubas:
            return std::make_unique<AISmashLongController>();
        case HeroType::Copo:
            return std::make_unique<AICoCoController>();
        case HeroType::Chaipa:
            return std::make_unique<AIBullController>();
        case HeroType::Guzo:
            return std::make_unique<AISmashController>();
        case HeroType::Poker:
            return std::make_unique<AIImmortalController>();
        case HeroType::Chihiron:
            return std::make_unique<AIHealController>();
        default:
            return nullptr;
    }
}

void SkillAI::OnInitiate(PlayerManager& manager, PlayerBot& bot) {
    BaseAI::OnInitiate(manager, bot);
    privateSkillController = ControllerFor(manager.GetHeroType());
    if (privateSkillController)
        privateSkillController->OnInit(manager, bot.GetMovementAI(), bot.GetAttackAI());
}

void SkillAI::OnEnter() {
    if (privateSkillController) privateSkillController->OnEnter();
}

void SkillAI::OnExit() {
    if (privateSkillController) privateSkillController->OnExit();
}

void SkillAI::OnUpdate(float) {
    if (!privateSkillController) return;
    PlayerBot& bot = BotMgr();
    // A skill in progress or an item being collected comes first: CanActive is not even asked
    // until both flags are clear.
    if (bot.IsUseSkill || bot.IsCollectItem) return;
    if (privateSkillController->CanActive()) privateSkillController->OnActive();
}

}  // namespace kestrel
