#pragma once
// The heroes' battle templates (content/hero_templates.json) and the animator controller
// they share (content/animators/hero.json).
#include "character/HeroTemplateConfig.h"
#include "foundation/TemplateConfigs.h"
#include "platform/anim/AnimatorController.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kestrel {

class GameObject;

class HeroTemplateConfigs {
public:
    static constexpr const char* kFile = "hero_templates.json";
    static constexpr const char* kAnimatorFile = "animators/hero.json";

    std::vector<HeroTemplateConfig> heroes;
    std::shared_ptr<const AnimatorController> animator;

    // Reads both files from a content directory; a content error names the file and member.
    static HeroTemplateConfigs Load(const std::filesystem::path& contentDir);
    // The hero's entry, or null.
    const HeroTemplateConfig* Find(HeroType hero) const;

    // Registers one builder per hero in the TemplateRegistry and returns the template table
    // rows (TemplateType 1000 + hero -> builder name) for the battle's object pools.
    std::shared_ptr<TemplateConfigs> RegisterTemplates() const;
    // Builds a hero's battle object on `object` (root: network view, body, collider,
    // manager and parts, all linked); what the registered builders run.
    static void Build(GameObject& object, const HeroTemplateConfig& config,
                      std::shared_ptr<const AnimatorController> animator);
};

}  // namespace kestrel
