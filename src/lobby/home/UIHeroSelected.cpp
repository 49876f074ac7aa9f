/*
 * Shows the selected hero's model and lets the arrows change the selection. OnInitiate must run
 * with a non-zero hero before OnShow has any effect. Both it and the arrows swap the model through
 * ReplaceModel, which borrows from the shared pool and returns the old model first. A step then
 * highlights the new model and tells the listeners.
 */
#include "lobby/home/UIHeroSelected.h"

#include "data/HeroesDataConfig.h"
#include "foundation/EnumNames.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "showcase/UIHeroModel.h"
#include "showcase/UIHeroModels.h"

#include <algorithm>

namespace kestrel {

std::vector<std::uint8_t> UIHeroSelected::OwnedHeroes() const {
    std::vector<std::uint8_t> owned;
    if (!heroes) return owned;
    for (const auto& model : heroes->heroesData)
        if (model && model->IsUnlock(world())) owned.push_back(static_cast<std::uint8_t>(model->heroType));
    return owned;
}

void UIHeroSelected::ReplaceModel(std::uint8_t heroId) {
    UIHeroModels* pool = models.get();
    if (!pool) return;
    if (UIHeroModel* old = heroObj.get()) pool->DespawnHero(old->gameObject());
    heroObj = pool->SpawnHero(static_cast<HeroType>(heroId));
    if (UIHeroModel* model = heroObj.get()) {
        bool unlocked = true;
        if (heroes) {
            auto data = heroes->dicHeroes.find(static_cast<HeroType>(heroId));
            // A hero absent from the configuration counts as locked; with no configuration at all,
            // the model is shown as unlocked.
            unlocked = data != heroes->dicHeroes.end() && data->second->IsUnlock(world());
        }
        model->OnInit(unlocked);
    }
    if (Text* name = txtHeroName.get()) name->SetText(ToString(static_cast<HeroType>(heroId)));
}

void UIHeroSelected::OnInitiate(std::uint8_t heroId) {
    heroUsing = heroId;
    // Id 0 means no hero: no model is fetched and isInitiate is not set.
    if (heroId == 0) return;
    ReplaceModel(heroId);
    heroesUnlock = static_cast<std::uint8_t>(OwnedHeroes().size());
    isInitiate = true;
}

void UIHeroSelected::OnShow() {
    if (!isInitiate) return;
    // The container is shown before the model, which would stay invisible under an inactive
    // parent.
    if (UIHeroModels* pool = models.get()) pool->Show();
    if (UIHeroModel* model = heroObj.get()) {
        model->gameObject().SetActive(true);
        model->Hightlight();
    }
    if (GameObject* shadow = objShadowHero.get()) shadow->SetActive(true);
}

void UIHeroSelected::OnHide() {
    if (UIHeroModels* pool = models.get()) pool->Hide();
    if (UIHeroModel* model = heroObj.get()) model->gameObject().SetActive(false);
    if (GameObject* shadow = objShadowHero.get()) shadow->SetActive(false);
}

void UIHeroSelected::Hightlight() {
    if (UIHeroModel* model = heroObj.get()) {
        model->gameObject().SetActive(true);
        model->Hightlight();
    }
}

void UIHeroSelected::Step(int direction) {
    // Only the heroes the player owns: a locked hero is never offered, none is skipped.
    const std::vector<std::uint8_t> owned = OwnedHeroes();
    heroesUnlock = static_cast<std::uint8_t>(owned.size());
    if (owned.empty()) return;
    auto at = std::find(owned.begin(), owned.end(), heroUsing);
    std::size_t index;
    if (at == owned.end()) {
        // The current hero is not among the owned ones, so next starts at the first and previous
        // at the last.
        index = direction > 0 ? 0 : owned.size() - 1;
    } else {
        const auto n = static_cast<long>(owned.size());
        // Adding n keeps the remainder from going negative: with 3 heroes, stepping back from 0
        // gives (0 - 1 + 3) % 3 = 2. Without it the result would be -1, a huge index once cast.
        index = static_cast<std::size_t>(((at - owned.begin()) + direction + n) % n);
    }
    // With a single owned hero the step wraps onto itself, so there is no model swap and no event.
    if (owned[index] == heroUsing && at != owned.end()) return;
    heroUsing = owned[index];
    IsUpdateHero = true;
    ReplaceModel(heroUsing);
    Hightlight();
    // Raised last, so listeners find heroUsing and the model already changed.
    heroChanged.Invoke(heroUsing);
}

void UIHeroSelected::NextHeroClick() {
    Step(+1);
}

void UIHeroSelected::PrevHeroClick() {
    Step(-1);
}

void UIHeroSelected::LateUpdate() {
    UIHeroModel* model = heroObj.get();
    if (!model || !model->gameObject().activeInHierarchy()) return;
    if (GameObject* marker = heroPosition.get())
        model->transform().SetLocalScale(marker->transform().localScale());
}

}  // namespace kestrel
