#pragma once
// Where the bots find their tunings: the world's data manager (the registered one only;
// a bot never makes a temporary manager) and the world's settings.
#include "foundation/GameMode.h"

namespace kestrel {

class AIConfig;
class GameDataMgr;
class HeroesBotConfig;
class World;

class BotTunings {
public:
    static GameDataMgr* DataMgr(World& world);
    static GameMode Mode(World& world);
    // The behaviours' own tuning: the online one in an online battle, else the tutorial one.
    static const AIConfig* ModeConfig(World& world);
    static const AIConfig* TargetBot(World& world);
    static const AIConfig* TargetPlayer(World& world);
    static const HeroesBotConfig* BotConfig(World& world);
};

}  // namespace kestrel
