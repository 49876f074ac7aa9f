/*
 * Turns the effect templates document into objects that can be spawned. Load reads the JSON and
 * FromDocument checks it, throwing a ContentError that names the entry at fault, so later steps
 * can count on known kinds and existing flash names. RegisterTemplates wraps each entry in a
 * builder that calls Build, which puts looks, collider, body and behaviour on the given object
 * according to `kind`. Bullets look up their flashes when built, so registration has to be
 * finished before the first one is spawned.
 */
#include "combat/EffectTemplates.h"

#include "combat/BombAffect.h"
#include "combat/BombItem.h"
#include "combat/BullItemAffect.h"
#include "combat/CocoItemAffect.h"
#include "combat/GunBulletItem.h"
#include "combat/ShortgunBulletItem.h"
#include "combat/SmashItemAffect.h"
#include "combat/SmashLongItemAffect.h"
#include "combat/SprayItemAffect.h"
#include "foundation/ContentError.h"
#include "foundation/ContentFiles.h"
#include "foundation/TagContant.h"
#include "foundation/TemplateRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/visual/BoxRenderer.h"
#include "platform/visual/DiscRenderer.h"
#include "platform/visual/SphereRenderer.h"

#include <algorithm>
#include <set>

namespace kestrel {

namespace {

glm::vec3 Vec(const std::array<float, 3>& a) {
    return {a[0], a[1], a[2]};
}

// Build compares kind strings and has no fallback, so a kind missing there would give an object
// without behaviour. A kind added to Build must also be in kKinds, or loading rejects it.
bool KnownKind(const std::string& kind) {
    return std::find(std::begin(EffectTemplates::kKinds), std::end(EffectTemplates::kKinds), kind) !=
           std::end(EffectTemplates::kKinds);
}

// Looks and stun stars are only seen; the other kinds touch something and need a collider.
bool NeedsShape(const std::string& kind) {
    return kind != "look" && kind != "stunStars";
}

// Puts each look on a child of its own. Sizes are full extents, so renderers that take radii get
// half: a size of 0.3 becomes a radius of 0.15. A kind other than box or disc is drawn as a
// sphere.
void AddLook(GameObject& object, const EffectLook& look, const std::string& name) {
    GameObject& child = object.world().CreateObject(name);
    child.transform().SetParent(&object.transform(), false);
    Color color{look.color[0], look.color[1], look.color[2], look.color[3]};
    if (look.kind == "box") {
        auto& r = child.AddComponent<BoxRenderer>();
        r.center = Vec(look.center);
        r.size = Vec(look.size);
        r.SetColor(color);
        r.detail = Renderer::Detail::Effect;
    } else if (look.kind == "disc") {
        auto& r = child.AddComponent<DiscRenderer>();
        r.radius = look.size[0] * 0.5f;
        // The disc is placed by moving its child, while box and sphere use the renderer's own
        // center.
        child.transform().SetLocalPosition(Vec(look.center));
        r.SetColor(color);
        r.detail = Renderer::Detail::Effect;
    } else {
        auto& r = child.AddComponent<SphereRenderer>();
        r.center = Vec(look.center);
        r.radii = Vec(look.size) * 0.5f;
        r.SetColor(color);
        r.detail = Renderer::Detail::Effect;
    }
}

// A holder of looks, so one of several looks can be shown at a time.
GameObject& AddLooks(GameObject& object, const std::vector<EffectLook>& looks, const std::string& name) {
    GameObject& holder = object.world().CreateObject(name);
    holder.transform().SetParent(&object.transform(), false);
    for (const EffectLook& look : looks) AddLook(holder, look, name + "Part");
    return holder;
}

// Returns null for the shape "none", so callers that go on to use the collider must test it.
Collider* AddShape(GameObject& object, const EffectShape& shape, bool trigger) {
    Collider* collider = nullptr;
    if (shape.kind == "sphere") {
        collider = &object.AddComponent<SphereCollider>(shape.radius, Vec(shape.center));
    } else if (shape.kind == "box") {
        collider = &object.AddComponent<BoxCollider>(Vec(shape.size), Vec(shape.center));
    }
    if (collider) collider->SetTrigger(trigger);
    return collider;
}

void AddKinematicBody(GameObject& object) {
    auto& body = object.AddComponent<Rigidbody>();
    // Kinematic, so forces and contacts do not push the hit area about.
    body.SetKinematic(true);
}

}  // namespace

EffectTemplates EffectTemplates::Load(const std::filesystem::path& contentDir) {
    return FromDocument(ContentFiles::ReadJson(contentDir, kFile), kFile);
}

// Stops at the first fault. `file` is used only to name the source in errors, so a document from
// elsewhere can be checked as well.
EffectTemplates EffectTemplates::FromDocument(const nlohmann::json& document, const std::string& file) {
    if (!document.is_object() || !document.contains("templates") || !document["templates"].is_array()) {
        throw ContentError(file, "templates", "must be an array of templates");
    }
    EffectTemplates result;
    result.templates = ContentFiles::Read<std::vector<EffectTemplateConfig>>(document["templates"], file);
    std::set<std::string> names;
    for (std::size_t i = 0; i < result.templates.size(); ++i) {
        const EffectTemplateConfig& c = result.templates[i];
        const std::string at = "templates[" + std::to_string(i) + "]";
        if (c.templateName.empty()) throw ContentError(file, at + ".templateName", "is missing");
        // insert reports false for a name already in the set. Names must be unique because
        // templates are registered and looked up by them.
        if (!names.insert(c.templateName).second)
            throw ContentError(file, at + ".templateName", "is used twice");
        if (!KnownKind(c.kind)) throw ContentError(file, at + ".kind", "unknown kind '" + c.kind + "'");
        if (c.shape.kind != "sphere" && c.shape.kind != "box" && c.shape.kind != "none") {
            throw ContentError(file, at + ".shape.kind", "unknown shape '" + c.shape.kind + "'");
        }
        if (NeedsShape(c.kind) && c.shape.kind == "none")
            throw ContentError(file, at + ".shape", "is missing");
        if (c.layer < 0 || c.layer > 31) throw ContentError(file, at + ".layer", "must be 0..31");
        // Only the bomb ball is given a mass, so the figure is not checked for other kinds.
        if (c.kind == "bombBall" && !(c.mass > 0)) throw ContentError(file, at + ".mass", "must be positive");
    }
    // A second pass, since an entry may name a flash that is listed after it. An empty name means
    // no flash.
    for (std::size_t i = 0; i < result.templates.size(); ++i) {
        for (const std::string* flash :
             {&result.templates[i].hitTemplate, &result.templates[i].muzzleTemplate}) {
            if (!flash->empty() && !names.count(*flash)) {
                throw ContentError(file, "templates[" + std::to_string(i) + "]",
                                   "no template named '" + *flash + "'");
            }
        }
    }
    return result;
}

// Several look-only entries may share the type none, so asking for it gives null. Where two
// entries share another type, the first wins. The pointer leads into `templates` and holds only
// while that vector is unchanged.
const EffectTemplateConfig* EffectTemplates::Find(TemplateType type) const {
    for (const auto& c : templates) {
        if (c.itemType == type && type != TemplateType::none) return &c;
    }
    return nullptr;
}

const EffectTemplateConfig* EffectTemplates::FindByName(const std::string& name) const {
    for (const auto& c : templates) {
        if (c.templateName == name) return &c;
    }
    return nullptr;
}

std::shared_ptr<TemplateConfigs> EffectTemplates::RegisterTemplates() const {
    auto table = std::make_shared<TemplateConfigs>();
    for (const EffectTemplateConfig& config : templates) {
        // The builder captures its own copy of the entry, so it still works after this
        // EffectTemplates is gone.
        const Template& tmpl = TemplateRegistry::Register(
            Template{config.templateName, [config](GameObject& o) { Build(o, config); }});
        // Entries without an item type stay out of the table and are reached by name, as the
        // bullets' flashes are.
        if (config.itemType != TemplateType::none)
            table->itemConfigs.push_back(TemplateParam{config.itemType, tmpl.name});
    }
    return table;
}

void EffectTemplates::Build(GameObject& object, const EffectTemplateConfig& config) {
    object.name = config.templateName;
    object.layer = config.layer;
    const std::string& kind = config.kind;
    const bool dealsDamage = kind == "longGunBullet" || kind == "shotgunPellet" || kind == "bombExplosion" ||
                             kind == "coco" || kind == "smashLong" || kind == "spray" || kind == "bull" ||
                             kind == "smash";
    // DestroyerItem reacts to this tag. The bomb ball does not carry it, so scenery is broken by
    // the explosion and not by the ball's touch.
    if (dealsDamage) object.tag = TagContant::DEAL_DAMAGE;

    // Handled apart from the rest because it needs two look holders, one for the local player and
    // one for the others, which BombAffect receives. Returning here keeps the common "Look" holder
    // from being added too.
    if (kind == "bombExplosion") {
        AddKinematicBody(object);
        AddShape(object, config.shape, true);
        GameObject& mine = AddLooks(object, config.looks, "MineEffect");
        // With no separate looks for others, both holders get the same ones.
        GameObject& other =
            AddLooks(object, config.otherLooks.empty() ? config.looks : config.otherLooks, "OtherEffect");
        auto& affect = object.AddComponent<BombAffect>();
        affect.mineEffectObj = mine.ref();
        affect.otherEffectObj = other.ref();
        return;
    }
    if (!config.looks.empty()) AddLooks(object, config.looks, "Look");

    if (kind == "longGunBullet" || kind == "shotgunPellet") {
        AddKinematicBody(object);
        AddShape(object, config.shape, true);
        BaseBulletSpawned* bullet = nullptr;
        if (kind == "longGunBullet")
            bullet = &object.AddComponent<GunBulletItem>();
        else
            bullet = &object.AddComponent<ShortgunBulletItem>();
        // The registry is asked when the bullet is built, not when its template is registered, so
        // a flash may stand later in the document. Null means no flash.
        bullet->hitTemplate =
            config.hitTemplate.empty() ? nullptr : TemplateRegistry::Find(config.hitTemplate);
        bullet->muzzleTemplate =
            config.muzzleTemplate.empty() ? nullptr : TemplateRegistry::Find(config.muzzleTemplate);
    } else if (kind == "bombBall") {
        // Unlike the other moving kinds, the ball is not made kinematic and its collider is solid,
        // so mass, bounciness and friction take effect. A ball on layer 0 keeps its contacts with
        // characters, because ignoring that pair would affect everything else on the layer.
        auto& body = object.AddComponent<Rigidbody>();
        body.SetMass(config.mass);
        body.SetFreezeRotation(true);
        Collider* shape = AddShape(object, config.shape, false);
        if (shape) {
            shape->SetBounciness(config.bounciness);
            shape->SetFriction(config.friction);
        }
        // The ball flies over the characters: its layer does not meet theirs.
        if (config.layer != 0)
            PhysicsWorld::Of(object.world()).IgnoreLayerCollision(config.layer, Layers::Player);
        auto& ball = object.AddComponent<BombItem>();
        // Roll-out figures for the ground, handed to BombItem and not to the body.
        ball.landingKeep = config.landingKeep;
        ball.groundDamping = config.groundDamping;
    } else if (kind == "coco" || kind == "smashLong" || kind == "spray" || kind == "bull" ||
               kind == "smash") {
        // The charge's affect hangs under the hero and moves with it, so it gets no body of its
        // own; the other kinds here are objects in their own right.
        if (kind != "bull") AddKinematicBody(object);
        AddShape(object, config.shape, true);
        if (kind == "coco")
            object.AddComponent<CocoItemAffect>();
        else if (kind == "smashLong")
            object.AddComponent<SmashLongItemAffect>();
        else if (kind == "spray")
            object.AddComponent<SprayItemAffect>();
        else if (kind == "smash")
            object.AddComponent<SmashItemAffect>();
        else
            object.AddComponent<BullItemAffect>();
    }
}

}  // namespace kestrel
