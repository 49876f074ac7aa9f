#pragma once
// The disguise: the hero turns into a tree (or the template's object) until it is taken
// off. Putting it on plays the appear effect and shows the model 0.1 s later; taking it
// off cancels a pending model, plays the disappear effect and hides the model. Models and
// effects are made on first use, as children of the hero, from the object pools' templates
// (built here when the pools have none).
#include "character/BasePlayerComponent.h"
#include "character/IPlayerMischief.h"
#include "foundation/TemplateType.h"
#include "platform/core/Ref.h"

namespace kestrel {

class GameObject;

class PlayerMischief : public BasePlayerComponent, public IPlayerMischief {
public:
    static constexpr float kModelDelay = 0.1f;

    // The disguise models (Mischief_Tree, Mischief_CardboardBox; any other type a tree) and the
    // puffs of fx_mischief_appear and fx_mischief_disappear: the battle's pools register them
    // as templates, and a world without those templates builds them in place.
    static void BuildLook(GameObject& object, TemplateType type);

    TemplateType mischiefTemplateType = TemplateType::Mischief_Tree;
    TemplateType activeTemplateType = TemplateType::fx_mischief_appear;
    TemplateType deactiveTemplateType = TemplateType::fx_mischief_disappear;
    Ref<GameObject> gfxMischief;
    Ref<GameObject> vfxAppear;
    Ref<GameObject> vfxDisappear;

    // IPlayerMischief
    void OnActive() override;
    void OnDeactive() override;
    bool IsActive() const override { return isActive_; }

    void OnActiveVFX();
    void OnActiveGFX();
    void OnDeactiveVFX();
    void OnDeactiveGFX();

private:
    GameObject& Child(Ref<GameObject>& slot, TemplateType type);
    static void Restart(GameObject& effect);

    bool isActive_ = false;
    RoutineId pendingModel_ = 0;
};

}  // namespace kestrel
