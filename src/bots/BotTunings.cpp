/*
 * Finds the data manager of a bot's world and hands out the tunings it holds. Every tuning getter
 * goes through DataMgr and gives null when there is no manager, so callers need a fallback of
 * their own.
 */
#include "bots/BotTunings.h"

#include "bots/AIConfig.h"
#include "data/HeroesBotConfig.h"
#include "foundation/GameDataMgr.h"
#include "foundation/KestrelConfig.h"
#include "platform/core/World.h"

#include <typeindex>

namespace kestrel {

GameDataMgr* BotTunings::DataMgr(World& world) {
    // The registered manager wins; the world's objects are searched only when the slot is empty.
    if (auto* registered = static_cast<GameDataMgr*>(world.SingletonSlot(typeid(GameDataMgr)).get())) return registered;
    return world.FindObjectOfType<GameDataMgr>();
}

GameMode BotTunings::Mode(World& world) {
    const KestrelConfig* settings = KestrelConfig::Of(world);
    return settings ? settings->GAME_MODE : GameMode::NONE;
}

const AIConfig* BotTunings::ModeConfig(World& world) {
    GameDataMgr* mgr = DataMgr(world);
    if (!mgr) return nullptr;
    // Without settings Mode gives NONE, so the tutorial tuning is the default here.
    return Mode(world) == GameMode::BATTLE_ONLINE ? mgr->AIConfig.get() : mgr->TutorialAIConfig.get();
}

const AIConfig* BotTunings::TargetBot(World& world) {
    GameDataMgr* mgr = DataMgr(world);
    return mgr ? mgr->TargetBotAIConfig.get() : nullptr;
}

const AIConfig* BotTunings::TargetPlayer(World& world) {
    GameDataMgr* mgr = DataMgr(world);
    return mgr ? mgr->TargetPlayerAIConfig.get() : nullptr;
}

const HeroesBotConfig* BotTunings::BotConfig(World& world) {
    GameDataMgr* mgr = DataMgr(world);
    return mgr ? mgr->HeroesBotConfig.get() : nullptr;
}

}  // namespace kestrel
