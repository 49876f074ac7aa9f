/*
 * Builds, dresses and runs one pick-up item lying on the ground. Build assembles the object with
 * its visuals hidden, InitType gives it a kind, grade and look, and Update then animates it and
 * counts a pick-up down. StartTake arms that countdown through timeCount, Dispose aborts it, and
 * when it runs out Update calls the taker's callback, despawns the object and raises the closing
 * events. Objects are reused, so OnEnable clears the pick-up state left by the last use.
 */
#include "arena/ItemOnMap.h"

#include "arena/ItemConfigs.h"
#include "arena/ItemLookRenderer.h"
#include "character/PlayerManager.h"
#include "foundation/TagContant.h"
#include "foundation/Util.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/tween/TweenSystem.h"
#include "platform/visual/Camera.h"
#include "platform/visual/DiscRenderer.h"
#include "platform/visual/LabelRenderer.h"
#include "platform/visual/Visibility.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace kestrel {

namespace {

// The view size the visibility test assumes; only the aspect matters.
constexpr glm::vec2 kViewSize{1280.0f, 720.0f};

}  // namespace

// The template is a function-local static, so it is made on the first call and later callers share
// that one instance.
const Template& ItemOnMap::ItemTemplate() {
    static const Template tmpl{"ItemOnMap", [](GameObject& object) { Build(object); }};
    return tmpl;
}

// Model, halo and label start invisible and stay so until InitType finds a look for the item.
void ItemOnMap::Build(GameObject& object) {
    object.tag = TagContant::ITEM_ON_MAP;
    object.layer = Layers::ItemOnMap;
    object.AddComponent<SphereCollider>(0.6f).SetTrigger(true);
    object.AddComponent<Rigidbody>().SetKinematic(true);

    GameObject& model = object.world().CreateObject("Model");
    model.transform().SetParent(&object.transform(), false);
    auto& look = model.AddComponent<ItemLookRenderer>();
    look.scale = kModelScale;
    look.visible = false;

    GameObject& glowObject = object.world().CreateObject("Glow");
    glowObject.transform().SetParent(&object.transform(), false);
    glowObject.transform().SetLocalPosition({0.0f, 0.03f, 0.0f});
    auto& glow = glowObject.AddComponent<DiscRenderer>();
    glow.radius = 0.95f;
    glow.segments = 24;
    glow.sortingOrder = -1;
    glow.visible = false;

    GameObject& labelObject = object.world().CreateObject("Label");
    labelObject.transform().SetParent(&object.transform(), false);
    auto& label = labelObject.AddComponent<LabelRenderer>();
    label.offset = {0.0f, 1.7f, 0.0f};
    label.fontSize = 15;
    label.bold = true;
    label.visible = false;

    GameObject& ring = object.world().CreateObject("Ring");
    ring.transform().SetParent(&object.transform(), false);
    auto& disc = ring.AddComponent<DiscRenderer>();
    disc.radius = kRingRadius;
    disc.innerRadius = kRingRadius * 0.8f;
    disc.sortingOrder = -1;
    disc.SetColor({0.38f, 1.0f, 0.0f, 0.9f});

    GameObject& refuse = object.world().CreateObject("DoNotTake");
    refuse.transform().SetParent(&object.transform(), false);
    auto& cross = refuse.AddComponent<DiscRenderer>();
    cross.radius = kRingRadius;
    cross.sortingOrder = -1;
    cross.SetColor({0.9f, 0.1f, 0.1f, 0.6f});

    // The component goes on last because it is handed references to the children made above.
    // ringRenderer is set only here, so the ring is hidden after that, not where it is created.
    auto& item = object.AddComponent<ItemOnMap>();
    item.transModel = model.ref();
    item.lookRenderer = Ref<ItemLookRenderer>(&look);
    item.glowRenderer = Ref<DiscRenderer>(&glow);
    item.labelRenderer = Ref<LabelRenderer>(&label);
    item.ringRenderer = Ref<DiscRenderer>(&disc);
    item.objDoNotTake = refuse.ref();
    item.ShowRing(0);
    refuse.SetActive(false);
}

// Each item draws its own turning speed (50 to 75 degrees per second) and first hop delay (4 to 10
// seconds), so neighbours do not move in step.
void ItemOnMap::Awake() {
    ShowRing(0);
    if (GameObject* marker = objDoNotTake.get()) marker->SetActive(false);
    Random& rng = Util::rng(world());
    speedRotation = rng.Range(50.0f, 75.0f);
    timeEffect = rng.Range(4.0f, 10.0f);
    isDiscarded = false;
}

void ItemOnMap::OnEnable() {
    // A pooled item comes back as a fresh one.
    timeCount = 0;
    callBack = nullptr;
    playerTaking = Ref<PlayerManager>();
    isDiscarded = false;
    ShowRing(0);
    if (GameObject* marker = objDoNotTake.get()) marker->SetActive(false);
    // A hop cut short by despawning can leave the model in the air; this puts it back on the
    // item's origin.
    if (GameObject* model = transModel.get()) model->transform().SetLocalPosition(glm::vec3(0.0f));
}

// timeCount runs down, so the value goes from 1 to 0: with TIME_TAKE 1 and 0.25 seconds left it is
// 0.25. A TIME_TAKE of zero gives 0 instead of a division by zero.
float ItemOnMap::FillPercentage() const {
    return TIME_TAKE > 0 ? std::max(0.0f, timeCount / TIME_TAKE) : 0.0f;
}

// At a fraction of 0.5 the ring has radius 0.4 and inner radius 0.32. The 0.05 floor keeps the
// radius above zero even while the ring is hidden.
void ItemOnMap::ShowRing(float fraction) {
    DiscRenderer* ring = ringRenderer.get();
    if (!ring) return;
    ring->visible = fraction > 0;
    // The ring closes in as the pick-up runs out.
    ring->radius = kRingRadius * std::max(fraction, 0.05f);
    ring->innerRadius = ring->radius * 0.8f;
}

void ItemOnMap::InitType(ItemType type, std::optional<CommonSkillLevel> level) {
    itemType = type;
    if (level) {
        // IsWeapon reads itemType, which is why that is assigned first. Weapon kinds share their
        // numbers with CommonSkillType; the other kinds get 0. Without a level both skill fields
        // keep their values.
        skillType = static_cast<CommonSkillType>(IsWeapon() ? static_cast<int>(type) : 0);
        skillLevel = *level;
    }
    ItemDataParam look;
    if (const ItemConfigs* table = ItemConfigs::Of(world())) {
        look = table->GetItemData(type, level.value_or(CommonSkillLevel::none));
    } else {
        Log::Error("No item looks in this world; item {0} is drawn without one", static_cast<int>(type));
    }
    // A missing look (logged by the table) leaves the item without a model.
    const bool shown = look.mesh.has_value();
    const Color tint = look.mat ? look.mat->ToColor() : Color::White();
    if (ItemLookRenderer* model = lookRenderer.get()) {
        model->visible = shown;
        model->kind = type;
        model->tint = tint;
    }
    if (DiscRenderer* glow = glowRenderer.get()) {
        glow->visible = shown;
        glow->SetColor(tint.WithAlpha(kGlowAlpha));
    }
    // In the label colour a tint channel of 0 becomes 0.35 while a channel of 1 stays 1.
    if (LabelRenderer* label = labelRenderer.get()) {
        label->visible = shown;
        label->text = LabelOf(type, level.value_or(CommonSkillLevel::none));
        // Lighter than the tint, so dark grades still read on the ground.
        label->SetColor({0.35f + 0.65f * tint.r, 0.35f + 0.65f * tint.g, 0.35f + 0.65f * tint.b, 1.0f});
    }
}

// Health packs and disguises return early because they carry no grade. The capitalising step at
// the end needs a name that starts with a lower-case ASCII letter, as the three weapon names do.
std::string ItemOnMap::LabelOf(ItemType type, CommonSkillLevel level) {
    std::string name;
    switch (type) {
        case ItemType::boom:
            name = "bomb";
            break;
        case ItemType::longGun:
            name = "long gun";
            break;
        case ItemType::shortgun:
            name = "shotgun";
            break;
        case ItemType::hp:
            return "Health pack";
        case ItemType::mischief:
            return "Disguise";
        case ItemType::none:
            return "";
    }
    if (level == CommonSkillLevel::silver) return "Silver " + name;
    if (level == CommonSkillLevel::gold) return "Gold " + name;
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

// Only sets a flag: Update reads it to dim the halo and label and to stop further hops. The item
// can still be picked up.
void ItemOnMap::DoScaleDown() {
    isDiscarded = true;
}

void ItemOnMap::CachePool(ObjectPool& pool) {
    pool_ = &pool;
}

// The running hop is stopped first so it does not keep moving the model of an object that is back
// in the pool. Without a cached pool the world's own is tried, and an object the pool does not
// take back is just switched off.
void ItemOnMap::Despawn() {
    hop_.Kill();
    ObjectPool& pool = pool_ ? *pool_ : world().pools();
    if (!pool.Despawn(gameObject())) gameObject().SetActive(false);
}

// The caller is expected to have checked CanTake, since a second call replaces the taker and
// callback. TIME_TAKE must be above zero, because Update treats a timeCount of zero as no pick-up
// running.
void ItemOnMap::StartTake(PlayerManager& taker, std::function<void()> onTaken) {
    playerTaking = Ref<PlayerManager>(&taker);
    callBack = std::move(onTaken);
    timeCount = TIME_TAKE;
    OnStart.Invoke(taker);
}

// The refusal marker is a private hint, so calls made for bots or remote characters change nothing
// here.
void ItemOnMap::DoNotTake(bool show, bool isLocalHuman) {
    if (!isLocalHuman) return;
    if (GameObject* marker = objDoNotTake.get()) marker->SetActive(show);
}

// The refusal marker goes away for whoever leaves, even when another character is the one picking
// up; the countdown is reset only for its own taker.
void ItemOnMap::Dispose(PlayerManager& taker) {
    DoNotTake(false, taker.IsMineNotBot());
    if (playerTaking.get() != &taker) return;
    timeCount = 0;
    callBack = nullptr;
    playerTaking = Ref<PlayerManager>();
    ShowRing(0);
}

// Without a camera or a shown model the last isVisible value stands. The camera is cached and
// looked up again only when the cached one is gone.
void ItemOnMap::UpdateVisibility() {
    if (alwaysRender) return;
    Camera* camera = cameraMain.get();
    if (!camera) {
        camera = Camera::Main(world());
        if (camera) cameraMain = Ref<Camera>(camera);
    }
    if (!camera) return;
    const ItemLookRenderer* shown = lookRenderer.get();
    if (!shown || !shown->visible) return;
    isVisible = Visibility::IsVisibleFrom(*shown, *camera, kViewSize);
}

// Raises the model 0.75 units in 0.2 seconds, then drops it back with a bounce. The callback holds
// a Ref, not a pointer, because the model may be destroyed before the upward move ends.
void ItemOnMap::Hop() {
    GameObject* model = transModel.get();
    if (!model) return;
    Transform& t = model->transform();
    TweenSystem& tweens = TweenSystem::Of(world());
    hop_.Kill();
    Ref<GameObject> modelRef = model->ref();
    World* w = &world();
    hop_ = tweens.LocalMoveY(t, kHopHeight, kHopSeconds).OnComplete([modelRef, w] {
        if (GameObject* m = modelRef.get()) {
            TweenSystem::Of(*w).LocalMoveY(m->transform(), 0.0f, kHopSeconds).SetEase(Ease::OutBounce);
        }
    });
}

void ItemOnMap::Update() {
    const float dt = world().time().deltaTime;
    UpdateVisibility();
    // The halo breathes; an item the local player no longer needs (DoScaleDown) dims.
    glowTime_ += dt;
    // The breathing alpha swings between 0.2 and 0.5 (0.5 times 0.4 to 1.0). Only alpha is
    // replaced, so the grade's colour from InitType survives.
    if (DiscRenderer* glow = glowRenderer.get(); glow && glow->visible) {
        const float alpha = isDiscarded ? 0.12f : kGlowAlpha * (0.7f + 0.3f * std::sin(glowTime_ * 4.0f));
        glow->SetColor(glow->color().WithAlpha(alpha));
    }
    if (LabelRenderer* label = labelRenderer.get(); label && label->visible)
        label->SetColor(label->color().WithAlpha(isDiscarded ? 0.45f : 1.0f));
    // Being off screen saves the turning and hopping only; the countdown below must run
    // regardless, as each client finishes the pick-up by its own timer.
    if (isVisible) {
        if (GameObject* model = transModel.get()) {
            Transform& t = model->transform();
            t.SetLocalRotation(glm::angleAxis(glm::radians(speedRotation * dt), glm::vec3(0, 1, 0)) *
                               t.localRotation());
        }
    }

    if (timeCount <= 0) {
        if (!isDiscarded && isVisible) {
            timeEffect -= dt;
            if (timeEffect <= 0) {
                timeEffect = Util::rng(world()).Range(2.0f, 4.0f);
                Hop();
            }
        }
        return;
    }

    timeCount -= dt;
    OnUpdate.Invoke(std::max(timeCount, 0.0f));
    ShowRing(FillPercentage());
    if (timeCount > 0) return;

    timeCount = 0;
    ShowRing(0);
    // Taker and callback are moved into locals and the fields cleared before anything is called,
    // so the callback finds the item already free and despawning cannot lose them.
    Ref<PlayerManager> taker = playerTaking;
    auto done = std::move(callBack);
    callBack = nullptr;
    playerTaking = Ref<PlayerManager>();
    if (done) done();
    Despawn();
    // The taker may have been destroyed by now, in which case neither event is raised. Handlers
    // receive an item that has already been despawned.
    PlayerManager* who = taker.get();
    if (!who) return;
    // Ungraded items such as health packs raise no OnTakeDone, and graded ones raise it only where
    // the taker's network view is local.
    if (skillLevel > CommonSkillLevel::none && who->IsMineNetView()) OnTakeDone.Invoke(*this, *who);
    OnStop.Invoke(*who);
}

// An item touching scenery is switched off in place, not handed to the pool.
void ItemOnMap::OnTriggerEnter(Collider& other) {
    if (other.CompareTag(TagContant::STATIC_OBJECT)) gameObject().SetActive(false);
}

}  // namespace kestrel
