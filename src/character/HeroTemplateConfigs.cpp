/*
 * Turns the hero list and the shared animator controller into builders that assemble a hero's
 * battle object. Load reads the controller first and then the heroes, and passes both to Check,
 * which throws a ContentError at the first bad value, so a set that Load returns has met the rules
 * there. RegisterTemplates wraps each hero in a closure that calls Build and files it under that
 * hero's battle template id. Build puts the physics and network components on the root, hangs the
 * visible figure on a Body child, and links the player parts to one PlayerManager.
 */
#include "character/HeroTemplateConfigs.h"

#include "character/CharacterTransformMonitor.h"
#include "character/HeroBodyVisual.h"
#include "character/PlayerAnimation.h"
#include "character/PlayerInfrequentUpdates.h"
#include "character/PlayerManager.h"
#include "character/PlayerMoverment.h"
#include "character/PlayerNetwork.h"
#include "character/SynchAnimationView.h"
#include "foundation/ContentFiles.h"
#include "foundation/HeroTemplates.h"
#include "foundation/LayerNames.h"
#include "foundation/TagContant.h"
#include "foundation/TemplateRegistry.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/realtime/NetworkView.h"

#include <set>

namespace kestrel {

namespace {

struct HeroTemplatesFile {
    std::vector<HeroTemplateConfig> heroes;
};
KESTREL_RECORD(HeroTemplatesFile, heroes)

void Check(const HeroTemplateConfigs& configs) {
    const std::string file = HeroTemplateConfigs::kFile;
    // Load must have set the animator before this runs, as it is dereferenced without a null test.
    const AnimatorController& animator = *configs.animator;
    const int skillLayer = PlayerAnimation::SKILL_LAYER;
    // Guards the layers[skillLayer] lookup below: with SKILL_LAYER at 1, a controller with one
    // layer is rejected and one with two passes.
    if (static_cast<int>(animator.layers.size()) <= skillLayer) {
        throw ContentError(HeroTemplateConfigs::kAnimatorFile, "layers", "needs a skill layer at index 1");
    }
    std::set<HeroType> seen;
    for (std::size_t i = 0; i < configs.heroes.size(); ++i) {
        const HeroTemplateConfig& hero = configs.heroes[i];
        const std::string at = "heroes[" + std::to_string(i) + "]";
        if (hero.heroType == HeroType::None) throw ContentError(file, at + ".heroType", "must name a hero");
        // insert reports false for a type already in the set. Duplicates cannot be allowed because
        // Find would only reach the first entry and both would be filed under the same template
        // id.
        if (!seen.insert(hero.heroType).second) {
            throw ContentError(file, at + ".heroType", "second template of " + ToString(hero.heroType));
        }
        if (hero.collider.radius <= 0) throw ContentError(file, at + ".collider.radius", "must be above 0");
        // The two round ends of a capsule take up twice the radius, so a radius of 0.5 needs a
        // height of at least 1; exactly 1 leaves a sphere and still passes.
        if (hero.collider.height < 2 * hero.collider.radius) {
            throw ContentError(file, at + ".collider.height", "must be at least twice the radius");
        }
        if (hero.mass <= 0) throw ContentError(file, at + ".mass", "must be above 0");
        if (hero.body.height <= 0) throw ContentError(file, at + ".body.height", "must be above 0");
        for (std::size_t c = 0; c < 3; ++c) {
            if (hero.body.color[c] < 0 || hero.body.color[c] > 1) {
                throw ContentError(file, at + ".body.color[" + std::to_string(c) + "]", "must be within 0..1");
            }
        }
        for (std::size_t a = 0; a < hero.attacks.size(); ++a) {
            const AttackAnimParam& attack = hero.attacks[a];
            const std::string aat = at + ".attacks[" + std::to_string(a) + "]";
            if (attack.timeDelay < 0) throw ContentError(file, aat + ".timeDelay", "must be at least 0");
            // The enum member's name doubles as the animator state's name. PlayerAnimation
            // compares the same name with the running state to notice the end of an attack, so a
            // name without a state would look finished at once.
            std::string state(MemberName(attack.blendTree));
            if (animator.layers[skillLayer].FindState(state) < 0) {
                throw ContentError(file, aat + ".blendTree", "no state \"" + state + "\" on the skill layer of " +
                                                                 std::string(HeroTemplateConfigs::kAnimatorFile));
            }
        }
    }
}

}  // namespace

HeroTemplateConfigs HeroTemplateConfigs::Load(const std::filesystem::path& contentDir) {
    HeroTemplateConfigs configs;
    nlohmann::json animatorDoc = ContentFiles::ReadJson(contentDir, kAnimatorFile);
    try {
        configs.animator = AnimatorController::Load(animatorDoc);
    } catch (const json::JsonError& e) {
        // A JsonError knows the place inside the document but not the document, so it is rethrown
        // with the file name added.
        throw ContentError(kAnimatorFile, e.path(), e.detail());
    }
    nlohmann::json doc = ContentFiles::ReadJson(contentDir, kFile);
    // The sample holds one default hero so that it also shows the members of a list entry; an
    // empty list would show none of them.
    ContentFiles::RejectUnknownMembers(doc, nlohmann::json(HeroTemplatesFile{{HeroTemplateConfig{}}}), kFile);
    configs.heroes = ContentFiles::Read<HeroTemplatesFile>(doc, kFile).heroes;
    Check(configs);
    return configs;
}

// The pointer leads into the heroes vector, so it is good only until that vector changes or this
// object goes away.
const HeroTemplateConfig* HeroTemplateConfigs::Find(HeroType hero) const {
    for (const auto& h : heroes) {
        if (h.heroType == hero) return &h;
    }
    return nullptr;
}

std::shared_ptr<TemplateConfigs> HeroTemplateConfigs::RegisterTemplates() const {
    auto table = std::make_shared<TemplateConfigs>();
    for (const HeroTemplateConfig& hero : heroes) {
        auto animatorController = animator;
        // The closure holds its own copy of the hero and a share of the controller, and does not
        // capture this, so a builder can still run after the configs object is gone.
        Template tmpl{hero.TemplateName(), [hero, animatorController](GameObject& object) {
                          Build(object, hero, animatorController);
                      }};
        table->Add(HeroBattleTemplate(hero.heroType), tmpl);
    }
    return table;
}

void HeroTemplateConfigs::Build(GameObject& object, const HeroTemplateConfig& config,
                                std::shared_ptr<const AnimatorController> animator) {
    object.tag = TagContant::PLAYER;
    object.layer = Layers::NameToLayer(LayerNames::PLAYER);
    object.AddComponent<NetworkView>();
    auto& body = object.AddComponent<Rigidbody>();
    body.SetMass(config.mass);
    body.SetFreezeRotation(true);  // the body child turns, the root never does
    // Raising the centre by half the height stands the capsule on the root's origin: a height of 2
    // puts the centre at y 1 and the ends at 0 and 2.
    object.AddComponent<CapsuleCollider>(config.collider.radius, config.collider.height, 1,
                                         glm::vec3(0, config.collider.height / 2, 0));

    GameObject& figure = object.world().CreateObject("Body");
    figure.transform().SetParent(&object.transform(), false);
    figure.layer = object.layer;
    Renderer& mesh = HeroBodyVisual::AddFigure(figure, config);
    // The Animator sits on the child, which is why PlayerAnimation searches the children for it.
    // Without a controller none is added, and PlayerAnimation tests for that before each use.
    if (animator) figure.AddComponent<Animator>(animator);

    auto& manager = object.AddComponent<PlayerManager>();
    manager.heroType = config.heroType;
    manager.transBody = figure.ref();
    MaterialParam mat;
    // Init records the colour the mesh has at this moment as its normal look, so it has to follow
    // AddFigure.
    mat.Init(mesh);
    manager.matParams.push_back(mat);

    auto& moverment = object.AddComponent<PlayerMoverment>();
    auto& animation = object.AddComponent<PlayerAnimation>();
    animation.skillsAttackAnim = config.attacks;
    auto& monitor = object.AddComponent<CharacterTransformMonitor>();
    auto& sync = object.AddComponent<SynchAnimationView>();
    auto& health = object.AddComponent<PlayerInfrequentUpdates>();
    auto& network = object.AddComponent<PlayerNetwork>();
    // A new player part belongs in this list too, or it gets no manager from here.
    for (BasePlayerComponent* part : std::initializer_list<BasePlayerComponent*>{&moverment, &animation, &monitor,
                                                                                 &sync, &health, &network}) {
        part->SetPlayerMgr(&manager);
    }
}

}  // namespace kestrel
