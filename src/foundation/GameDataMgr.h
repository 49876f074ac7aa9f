#pragma once
// References every content table and builds their lookups once, on the registered instance.
//
// Fill the slots before the component wakes: create its object inactive, set the
// tables, then activate it (Awake runs Initiate). Tables defined by later libraries are
// ContentSlots, filled with the table and its initialisation (see ContentSlot.h); a slot
// left empty is skipped and lookups in it report their own missing-content messages.
#include "foundation/ContentSlot.h"
#include "foundation/ImageConfigs.h"
#include "foundation/SingletonComponent.h"
#include "foundation/TemplateConfigs.h"

#include <memory>

namespace kestrel {

// Tables of later libraries; complete where the slots are filled and read.
class PrivateSkillsConfig;
class AllCommonSkills;
class HeroesDataConfig;
class HeroesStatsConfig;
class ItemConfigs;
class HeroesBotConfig;
class AIConfig;
class LeagueConfigs;
class MasteryConfigs;
class BoxConfigs;
class RewardBattleConfig;

class GameDataMgr : public SingletonComponent<GameDataMgr> {
public:
    ContentSlot<kestrel::PrivateSkillsConfig> privateSkill;
    ContentSlot<kestrel::AllCommonSkills> commonSkills;
    ContentSlot<kestrel::HeroesDataConfig> heroesData;
    ContentSlot<kestrel::HeroesStatsConfig> heroesStats;
    ContentSlot<kestrel::ItemConfigs> itemConfigs;
    std::shared_ptr<TemplateConfigs> templateConfigs;
    std::shared_ptr<ImageConfigs> imageConfigs;
    ContentSlot<kestrel::HeroesBotConfig> HeroesBotConfig;
    // The four AI tunings.
    ContentSlot<kestrel::AIConfig> AIConfig;
    ContentSlot<kestrel::AIConfig> TutorialAIConfig;
    ContentSlot<kestrel::AIConfig> TargetPlayerAIConfig;
    ContentSlot<kestrel::AIConfig> TargetBotAIConfig;
    ContentSlot<kestrel::LeagueConfigs> LeagueConfigs;
    ContentSlot<kestrel::MasteryConfigs> MasteryConfigs;
    ContentSlot<kestrel::BoxConfigs> BoxConfigs;
    ContentSlot<kestrel::RewardBattleConfig> rewardBattleConfig;

    // Registered instance only, in order: private skills, hero data, hero stats, items,
    // the image dictionary; then the battle rewards, whose failure is logged as "[ex] {0}".
    void Initiate() override;
    // Registered instance only: leagues, mastery, boxes, hero data (a new account).
    void InitiateData();
};

}  // namespace kestrel
