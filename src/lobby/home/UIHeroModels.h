#pragma once
// The lobby's 3-D hero models, from one pool, under one container that the screens show and
// hide. A model is the hero's figure (its colour and silhouette from the hero templates).
#include "character/HeroTemplateConfig.h"
#include "foundation/HeroType.h"
#include "foundation/SingletonComponent.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Ref.h"

#include <map>
#include <utility>
#include <vector>

namespace kestrel {

class GameObject;
class UIHeroModel;

class UIHeroModels : public SingletonComponent<UIHeroModels> {
public:
    std::vector<std::pair<HeroType, Template>> arrayHeroes;
    std::map<HeroType, Template> dicHeroes;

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
