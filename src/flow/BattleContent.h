#pragma once
// Everything a battle world reads from the content folder, loaded once per process and
// shared by every client world built from it (each world takes its own copies where it
// may change them).
#include "arena/ItemConfigs.h"
#include "battle/GameSceneMap.h"
#include "bots/AIContent.h"
#include "character/HeroTemplateConfigs.h"
#include "combat/EffectTemplates.h"
#include "data/HeroContent.h"
#include "data/RewardBattleConfig.h"
#include "foundation/ImageConfigs.h"
#include "foundation/KestrelConfig.h"

#include <filesystem>
#include <memory>

namespace kestrel {

class BattleContent {
public:
    std::filesystem::path dir;
    KestrelConfig settings;
    HeroContent heroes;
    AIContent ai;
    std::shared_ptr<ItemConfigs> items;
    std::shared_ptr<EffectTemplates> effects;
    HeroTemplateConfigs heroTemplates;
    GameSceneMap map;
    std::shared_ptr<const RewardBattleConfig> rewards;  // trophies and stars by rank
    std::shared_ptr<ImageConfigs> images;               // the health bars' and buttons' pictures

    // Throws ContentError naming the file and field at fault.
    static std::shared_ptr<const BattleContent> Load(const std::filesystem::path& dir);

    // Registers the full battle builder of every hero (body, weapons, skill, perception)
    // under the hero's template name; what the spawner builds.
    void RegisterHeroBuilders() const;
};

}  // namespace kestrel
