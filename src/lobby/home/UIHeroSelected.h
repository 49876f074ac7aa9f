#pragma once
// The home screen's hero: the selected hero's model standing on its shadow, with its name, and
// arrows that step through the heroes the player owns (in content order, wrapping round); the
// hero stepped to becomes the selected one.
#include "foundation/HeroType.h"
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <vector>

namespace kestrel {

class GameObject;
class HeroesDataConfig;
class Text;
class Transform;
class UIHeroModel;
class UIHeroModels;

class UIHeroSelected : public Component {
public:
    Ref<GameObject> objShadowHero;
    Ref<GameObject> heroPosition;  // a marker whose scale the model takes
    Ref<Text> txtHeroName;
    std::uint8_t heroesUnlock = 0;
    std::uint8_t heroUsing = 1;
    Ref<UIHeroModel> heroObj;
    bool isInitiate = false;
    bool IsUpdateHero = false;

    // Where the models come from and which heroes are owned (set by the lobby's assembly).
    Ref<UIHeroModels> models;
    const HeroesDataConfig* heroes = nullptr;
    // Raised with the hero stepped to by the arrows.
    Event<std::uint8_t> heroChanged;

    void OnInitiate(std::uint8_t heroId);
    void OnShow();
    void OnHide();
    void Hightlight();
    void NextHeroClick();
    void PrevHeroClick();
    // The owned heroes, in content order.
    std::vector<std::uint8_t> OwnedHeroes() const;

    void LateUpdate() override;

private:
    void Step(int direction);
    void ReplaceModel(std::uint8_t heroId);
};

}  // namespace kestrel
