#pragma once
// The lobby's 3-D hero models, from one pool, under one container that the screens show and
// hide. A model is the hero's figure (its colour and silhouette from the hero templates). The
// same models stand on the result screen, which has no pool of its own: it builds them from the
// model templates (TemplateType 2000 + hero) that RegisterTemplates makes.
#include "character/HeroTemplateConfig.h"
#include "foundation/HeroType.h"
#include "foundation/SingletonComponent.h"
#include "foundation/TemplateConfigs.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Ref.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace kestrel {

class GameObject;
class UIHeroModel;

class UIHeroModels : public SingletonComponent<UIHeroModels> {
public:
    std::vector<std::pair<HeroType, Template>> arrayHeroes;
    std::map<HeroType, Template> dicHeroes;

    // The model template of a hero ("LobbyHero_<hero>": the figure and a UIHeroModel).
    static Template ModelTemplate(const HeroTemplateConfig& config);
    // Registers every hero's model template and returns their table, one row 2000 + hero each.
    static std::shared_ptr<TemplateConfigs> RegisterTemplates(const std::vector<HeroTemplateConfig>& heroes);
    // A new model of `type` from such a table, in the active scene, or null ("Missing hero ui :{0}").
    static UIHeroModel* BuildModel(World& world, const TemplateConfigs& table, HeroType type);

    // One model template per hero of the templates; the first pair of a type wins.
    void SetHeroes(const std::vector<HeroTemplateConfig>& heroes);
    // A model from the pool at the container's origin, or null ("Missing hero model :{0}").
    UIHeroModel* SpawnHero(HeroType type);
    // Returns a model to the pool (only a pooled one).
    void DespawnHero(GameObject& model);
    void Show();
    void Hide();
    bool shown() const;
};

}  // namespace kestrel
