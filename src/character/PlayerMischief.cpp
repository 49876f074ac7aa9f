/*
 * Toggles child objects under the hero, held in three slots that are filled on demand and then
 * reused by switching them on or off. OnActive restarts the appear effect and queues the model
 * through a delayed routine. OnDeactive must stop that routine, or the model would show up after
 * the disguise is off.
 */
#include "character/PlayerMischief.h"

#include "foundation/Extention.h"
#include "foundation/ObjectPools.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/visual/CylinderRenderer.h"
#include "platform/visual/DiscRenderer.h"

namespace kestrel {

// Only adds renderers and does not look for existing ones, so call it once for each newly made
// object.
void PlayerMischief::BuildLook(GameObject& object, TemplateType type) {
    switch (type) {
        case TemplateType::Mischief_CardboardBox: {
            auto& box = object.AddComponent<CylinderRenderer>();
            // Four segments turn the cylinder into a square prism.
            box.segments = 4;
            box.radius = 0.7f;
            box.height = 1.0f;
            box.SetColor({0.72f, 0.55f, 0.35f, 1});
            break;
        }
        case TemplateType::fx_mischief_appear:
        case TemplateType::fx_mischief_disappear: {
            auto& puff = object.AddComponent<DiscRenderer>();
            puff.radius = 1.2f;
            // Leaves a ring 0.3 wide (1.2 - 0.9) instead of a full disc.
            puff.innerRadius = 0.9f;
            puff.SetColor({1, 1, 1, 0.7f});
            break;
        }
        default: {
            auto& trunk = object.AddComponent<CylinderRenderer>();
            trunk.radius = 0.15f;
            trunk.height = 0.8f;
            trunk.SetColor({0.45f, 0.3f, 0.15f, 1});
            GameObject& crown = object.world().CreateObject("Crown");
            crown.transform().SetParent(&object.transform(), false);
            auto& cone = crown.AddComponent<CylinderRenderer>();
            cone.base = {0.0f, 0.6f, 0.0f};
            cone.radius = 0.8f;
            // A top radius of zero tapers the cylinder to a point, which makes it a cone.
            cone.topRadius = 0;
            cone.height = 1.8f;
            cone.SetColor({0.2f, 0.55f, 0.25f, 1});
            break;
        }
    }
}

// Returns the live object in the slot, or makes one and stores it there. The type counts only
// while the slot is empty, so changing a template type later does not replace a child that already
// exists.
GameObject& PlayerMischief::Child(Ref<GameObject>& slot, TemplateType type) {
    if (GameObject* existing = slot.get()) return *existing;
    ObjectPools* pools = ObjectPools::Of(world());
    const Template* tmpl =
        pools && (pools->itemConfigs || pools->affectConfigs) ? pools->GetTemplate(type) : nullptr;
    GameObject* object = tmpl ? &world().pools().Spawn(*tmpl) : nullptr;
    if (!object) {
        object = &world().CreateObject(ToString(type));
        BuildLook(*object, type);
    }
    // Overwrites whatever pose the new object came with, so it sits at the hero's origin,
    // unrotated and at scale 1.
    object->transform().SetParent(&transform(), false);
    object->transform().SetLocalPosition(glm::vec3(0.0f));
    object->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    object->transform().SetLocalScale(glm::vec3(1.0f));
    slot = object->ref();
    return *object;
}

// Nothing here switches an effect off after it has played, so the off-on pair gives one that is
// still active a fresh activation.
void PlayerMischief::Restart(GameObject& effect) {
    effect.SetActive(false);
    effect.SetActive(true);
}

void PlayerMischief::OnActive() {
    isActive_ = true;
    OnActiveVFX();
    // A second call within the delay replaces the first, so one model routine at most is pending.
    if (pendingModel_) StopRoutine(pendingModel_);
    // The delayed call holds a Ref, so it does nothing if this component is gone by then.
    Ref<PlayerMischief> self(this);
    pendingModel_ = Extention::DelayCall(*this, kModelDelay, [self] {
        if (PlayerMischief* m = self.get()) {
            m->pendingModel_ = 0;
            m->OnActiveGFX();
        }
    });
}

void PlayerMischief::OnDeactive() {
    isActive_ = false;
    if (pendingModel_) {
        StopRoutine(pendingModel_);
        pendingModel_ = 0;
    }
    OnDeactiveVFX();
    OnDeactiveGFX();
}

void PlayerMischief::OnActiveVFX() {
    Restart(Child(vfxAppear, activeTemplateType));
}
void PlayerMischief::OnActiveGFX() {
    Child(gfxMischief, mischiefTemplateType).SetActive(true);
}
void PlayerMischief::OnDeactiveVFX() {
    Restart(Child(vfxDisappear, deactiveTemplateType));
}

void PlayerMischief::OnDeactiveGFX() {
    // Reads the slot without Child, so taking the disguise off before the model was made does not
    // create one just to hide it.
    if (GameObject* model = gfxMischief.get()) model->SetActive(false);
}

}  // namespace kestrel
