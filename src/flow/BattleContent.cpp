/*
 * Loads the battle content from one folder and turns its hero templates into registered builders.
 * Load fills the object while it is still mutable and returns it as a pointer to const; a step
 * that throws leaves the caller with no half-filled content.
 */
#include "flow/BattleContent.h"

#include "character/PerceptionParts.h"
#include "character/PlayerManager.h"
#include "combat/CombatParts.h"
#include "data/ContentLoader.h"
#include "foundation/TemplateRegistry.h"
#include "platform/core/GameObject.h"

namespace kestrel {

std::shared_ptr<const BattleContent> BattleContent::Load(const std::filesystem::path& dir) {
    auto content = std::make_shared<BattleContent>();
    content->dir = dir;
    content->settings = KestrelConfig::Load(dir);
    content->heroes = LoadHeroContent(dir);
    content->ai = AIContent::Load(dir);
    content->items = std::make_shared<ItemConfigs>(ItemConfigs::Load(dir));
    content->effects = std::make_shared<EffectTemplates>(EffectTemplates::Load(dir));
    content->heroTemplates = HeroTemplateConfigs::Load(dir);
    content->map = GameSceneMap::Load(dir);
    auto rewards =
        std::make_shared<RewardBattleConfig>(ContentLoader(dir).Load<RewardBattleConfig>("rewards.json"));
    // The table is checked before it is stored, so a bad one stops the load.
    rewards->Validate("rewards.json");
    content->rewards = rewards;
    content->images = std::make_shared<ImageConfigs>(ImageConfigs::Load(dir));
    return content;
}

void BattleContent::RegisterHeroBuilders() const {
    const EffectTemplates* fx = effects.get();
    // The registered lambda can outlive this object. Its copy of the shared pointer keeps the
    // templates behind the raw fx pointer alive, and hero and animator are captured by value for
    // the same reason.
    auto keepEffects = effects;
    for (const HeroTemplateConfig& hero : heroTemplates.heroes) {
        auto animator = heroTemplates.animator;
        TemplateRegistry::Register(
            Template{hero.TemplateName(), [hero, animator, keepEffects, fx](GameObject& object) {
                         HeroTemplateConfigs::Build(object, hero, animator);
                         CombatParts::AddTo(object, hero.heroType, fx);
                         // Looked up after the build steps, on the finished object; an object
                         // without a PlayerManager gets no perception parts.
                         if (auto* manager = object.GetComponent<PlayerManager>()) {
                             PerceptionParts::Attach(object, *manager);
                         }
                     }});
    }
}

}  // namespace kestrel
