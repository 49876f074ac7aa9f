#pragma once
// The weapons' and skills' pooled objects (content/effects.json): registers one builder per
// entry and gives the template rows for the battle's object pools (ObjectPools::affectConfigs).
#include "combat/EffectTemplateConfig.h"
#include "foundation/TemplateConfigs.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kestrel {

class GameObject;

class EffectTemplates {
public:
    static constexpr const char* kFile = "effects.json";
    static constexpr const char* kKinds[] = {"longGunBullet", "shotgunPellet", "bombBall", "bombExplosion",
                                             "coco",          "smashLong",     "spray",    "bull",
                                             "stunStars",     "look",          "smash"};

    std::vector<EffectTemplateConfig> templates;

    // Reads and checks the table: unknown kinds, shapes, duplicate names and missing flash
    // templates are ContentErrors naming the file and the entry.
    static EffectTemplates Load(const std::filesystem::path& contentDir);
    static EffectTemplates FromDocument(const nlohmann::json& document, const std::string& file = kFile);

    const EffectTemplateConfig* Find(TemplateType type) const;
    const EffectTemplateConfig* FindByName(const std::string& name) const;

    // Registers every builder and returns the rows of the entries with a template type.
    std::shared_ptr<TemplateConfigs> RegisterTemplates() const;
    // Builds one entry's object on `object` (what the registered builders run).
    static void Build(GameObject& object, const EffectTemplateConfig& config);
};

}  // namespace kestrel
