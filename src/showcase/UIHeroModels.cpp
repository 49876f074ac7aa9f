/*
 * Makes lobby hero models from hero configs, in two ways. RegisterTemplates fills a table from
 * which BuildModel creates a single, unpooled object; SetHeroes fills this component's own lists,
 * from which SpawnHero takes pooled models and DespawnHero returns them. Both ways share
 * ModelTemplate, so the models are built alike.
 */
#include "showcase/UIHeroModels.h"

#include "character/HeroBodyVisual.h"
#include "foundation/EnumNames.h"
#include "foundation/HeroTemplates.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "showcase/UIHeroModel.h"

namespace kestrel {

Template UIHeroModels::ModelTemplate(const HeroTemplateConfig& config) {
    // The lambda holds its own copy of config, so the template stays usable after the caller's
    // list is gone. The figure goes on before UIHeroModel, whose Awake searches for one.
    return Template{"LobbyHero_" + ToString(config.heroType), [config](GameObject& object) {
                        HeroBodyVisual::AddFigure(object, config);
                        object.AddComponent<UIHeroModel>().heroType = config.heroType;
                    }};
}

std::shared_ptr<TemplateConfigs> UIHeroModels::RegisterTemplates(
    const std::vector<HeroTemplateConfig>& heroes) {
    auto table = std::make_shared<TemplateConfigs>();
    for (const HeroTemplateConfig& config : heroes)
        table->Add(HeroModelTemplate(config.heroType), ModelTemplate(config));
    return table;
}

UIHeroModel* UIHeroModels::BuildModel(World& world, const TemplateConfigs& table, HeroType type) {
    std::map<TemplateType, const Template*> found;
    table.Initiate(found);
    auto it = found.find(HeroModelTemplate(type));
    if (it == found.end() || !it->second) {
        Log::Error("Missing hero ui :{0}", ToString(type));
        return nullptr;
    }
    GameObject& model = world.CreateObject(it->second->name);
    it->second->build(model);
    return model.GetComponent<UIHeroModel>();
}

// Replaces both lists. A repeated hero type stays twice in arrayHeroes, while dicHeroes, which
// SpawnHero reads, keeps its first config.
void UIHeroModels::SetHeroes(const std::vector<HeroTemplateConfig>& heroes) {
    arrayHeroes.clear();
    dicHeroes.clear();
    for (const HeroTemplateConfig& config : heroes) {
        Template t = ModelTemplate(config);
        arrayHeroes.emplace_back(config.heroType, t);
        dicHeroes.emplace(config.heroType, t);  // the first pair of a type wins
    }
}

// Finds nothing until SetHeroes has supplied the type; then it logs an error and returns null, so
// callers must check.
UIHeroModel* UIHeroModels::SpawnHero(HeroType type) {
    auto it = dicHeroes.find(type);
    if (it == dicHeroes.end()) {
        Log::Error("Missing hero model :{0}", ToString(type));
        return nullptr;
    }
    GameObject& model = world().pools().Spawn(it->second);
    model.transform().SetParent(&transform(), false);
    // A pooled model can come back with the pose of its last use, so position and rotation are
    // reset under the new parent.
    model.transform().SetLocalPosition({0, 0, 0});
    model.transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    return model.GetComponent<UIHeroModel>();
}

void UIHeroModels::DespawnHero(GameObject& model) {
    // A model that is not out of the pool is ignored, so a second despawn does nothing.
    if (world().pools().IsSpawned(model)) world().pools().Despawn(model);
}

void UIHeroModels::Show() {
    gameObject().SetActive(true);
}

void UIHeroModels::Hide() {
    gameObject().SetActive(false);
}

bool UIHeroModels::shown() const {
    return gameObject().activeSelf();
}

}  // namespace kestrel
