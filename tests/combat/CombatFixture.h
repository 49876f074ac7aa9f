#pragma once
// Worlds with heroes that carry their weapons and skills: settings, hero data, weapon and
// skill records, the pooled effects of the content folder, remote calls, and a lookup of
// characters by player id.
#include "battle/NetCustomTypes.h"
#include "character/CharacterLinks.h"
#include "character/HeroTemplateConfigs.h"
#include "character/PlayerManager.h"
#include "combat/CombatParts.h"
#include "combat/CombatRpc.h"
#include "combat/EffectTemplates.h"
#include "combat/PlayerSkill.h"
#include "data/AllCommonSkills.h"
#include "data/HeroDataModel.h"
#include "data/HeroesDataConfig.h"
#include "data/PrivateSkillsConfig.h"
#include "foundation/ContentFiles.h"
#include "foundation/GameDataMgr.h"
#include "foundation/KestrelConfig.h"
#include "foundation/LayerNames.h"
#include "foundation/ObjectPools.h"
#include "foundation/TagContant.h"
#include "foundation/TemplateRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/net/RealtimeClient.h"
#include "platform/physics/BoxCollider.h"
#include "platform/realtime/RealtimeSystem.h"
#include "support/HeroWorld.h"

#include <map>
#include <memory>

namespace kestrel::test {

inline constexpr std::int32_t kHealth = 5000;
// Weapon figures of every hero in these tests (hero level 0: no growth).
inline constexpr int kBombDamage = 300;
inline constexpr int kLongGunDamage = 100;
inline constexpr int kPelletDamage = 40;
inline constexpr int kBombRadius = 2;
inline constexpr float kBombRange = 8;
inline constexpr float kLongGunRange = 10;
inline constexpr float kShotgunRange = 4;
inline constexpr float kSpread = 30;
inline constexpr int kSkillDamage = 250;
inline constexpr float kStunSeconds = 1.0f;
inline constexpr float kSmashRadius = 3.0f;
inline constexpr float kImmortalSeconds = 2.0f;
inline constexpr float kHealPerSecond = 150.0f;
inline constexpr float kHealSeconds = 2.5f;  // 375 in all: 150, 300, then 375 at the end

inline const HeroTemplateConfigs& Templates() {
    static const HeroTemplateConfigs configs = HeroTemplateConfigs::Load(ContentFiles::ResolveDir());
    return configs;
}
inline const EffectTemplates& Effects() {
    static const EffectTemplates effects = EffectTemplates::Load(ContentFiles::ResolveDir());
    return effects;
}

inline void RegisterCalls(RealtimeClient& client) {
    NetCustomTypes::RegisterAll(client.types());
    PlayerManager::RegisterRpcs(client);
    CombatRpc::RegisterAll(client);
}

inline std::shared_ptr<AllCommonSkills> TestWeapons() {
    auto all = std::make_shared<AllCommonSkills>();
    for (int h = 1; h <= 8; ++h) {
        auto c = std::make_shared<CommonSkillConfig>();
        c->heroType = static_cast<HeroType>(h);
        c->bombSkill->skillType = CommonSkillType::bomb;
        c->bombSkill->damage = kBombDamage;
        c->bombSkill->range = kBombRange;
        c->bombSkill->cooldown = 1.5f;
        c->bombSkill->radius = kBombRadius;
        c->bombSkill->damageIncreaseByLevel = {50, 100};
        c->longGunSkill->skillType = CommonSkillType::longGun;
        c->longGunSkill->damage = kLongGunDamage;
        c->longGunSkill->range = kLongGunRange;
        c->longGunSkill->cooldown = 0.6f;
        c->longGunSkill->damageIncreaseByLevel = {20, 40};
        c->shortSkillGun->skillType = CommonSkillType::shortgun;
        c->shortSkillGun->damage = kPelletDamage;
        c->shortSkillGun->range = kShotgunRange;
        c->shortSkillGun->cooldown = 1.0f;
        c->shortSkillGun->spreadAngle = kSpread;
        c->shortSkillGun->bulletNumber = 5;
        c->shortSkillGun->damageIncreaseByLevel = {10, 20};
        all->allCommonSkillConfigs.push_back(c);
    }
    return all;
}

inline std::shared_ptr<PrivateSkillsConfig> TestSkills() {
    auto s = std::make_shared<PrivateSkillsConfig>();
    s->dashSkillData->skillType = PrivateSkillType::Dash;
    s->dashSkillData->range = 6;
    s->dashSkillData->cooldown = 6;
    s->bullSkillData->skillType = PrivateSkillType::Bull;
    s->bullSkillData->range = 7;
    s->bullSkillData->damage = kSkillDamage;
    s->cocoSkillData->skillType = PrivateSkillType::CoCo;
    s->cocoSkillData->range = 6;
    s->cocoSkillData->damage = kSkillDamage;
    s->cocoSkillData->spreadAngle = 60;
    s->smashLongSkillData->skillType = PrivateSkillType::SmashLong;
    s->smashLongSkillData->range = 8;
    s->smashLongSkillData->damage = kSkillDamage + 0.9f;  // fractions are dropped
    s->smashLongSkillData->width = 2;
    s->spraySkillData->skillType = PrivateSkillType::Spray;
    s->spraySkillData->range = 5;
    s->spraySkillData->duration = kStunSeconds;
    s->smashSkillData->skillType = PrivateSkillType::Smash;
    s->smashSkillData->radius = kSmashRadius;
    s->smashSkillData->damage = kSkillDamage + 0.7f;  // fractions are dropped
    s->smashSkillData->cooldown = 8;
    s->immortalSkillData->skillType = PrivateSkillType::Immortal;
    s->immortalSkillData->duration = kImmortalSeconds;
    s->immortalSkillData->cooldown = 12;
    s->healSkillData->skillType = PrivateSkillType::Healing;
    s->healSkillData->healthPerSecond = kHealPerSecond;
    s->healSkillData->secondTime = kHealSeconds;
    s->healSkillData->cooldown = 12;
    s->InitDic();
    return s;
}

// Characters of one world by player id (what the battle conductor answers in a battle).
struct Roster {
    std::map<std::int16_t, Ref<PlayerManager>> byId;
};

// The shared hero world (tests/support/HeroWorld.h) with kHealth heroes, the test weapons and
// skills, the content's pooled effects, and characters found by player id through the Roster.
inline void PrepareCombatWorld(World& world) {
    HeroWorldOptions options;
    options.heroHealth = kHealth;
    options.weapons = TestWeapons();
    options.skills = TestSkills();
    options.affects = Effects().RegisterTemplates();
    PrepareWorld(world, options);

    auto& roster = world.GetOrAddService<Roster>();
    CharacterLinks::Of(world).getPlayer = [&roster](std::int16_t id) -> PlayerManager* {
        auto it = roster.byId.find(id);
        return it == roster.byId.end() ? nullptr : it->second.get();
    };
}

// An offline client alone in a room: actor 1, owner of every view id 1001..1999.
inline void EnterOfflineRoom(World& world) {
    RealtimeClient& client = RealtimeSystem::Of(world).client();
    RegisterCalls(client);
    client.SetOfflineMode(true);
    world.Step(0.02f);
    client.CreateRoom("offline", {});
    world.Step(0.02f);
}

// A hero of the content's template with its combat parts, initiated with `viewId` (a bot
// when `bot`, so it needs no player properties).
inline PlayerManager& SpawnHero(World& world, HeroType hero, int viewId, glm::vec3 position,
                                bool bot = true) {
    GameObject& object = world.CreateObject("Hero" + std::to_string(viewId));
    object.SetActive(false);
    object.transform().SetPosition(position);
    HeroTemplateConfigs::Build(object, *Templates().Find(hero), Templates().animator);
    CombatParts::AddTo(object, hero, &Effects());
    object.SetActive(true);
    auto& manager = *object.GetComponent<PlayerManager>();
    if (bot) {
        UserInfoInGame info;
        info.heroUsing = static_cast<std::uint8_t>(hero);
        manager.OnBotInitiate(viewId, info, kHealth);
    } else {
        manager.OnInitiate(viewId, kHealth);
    }
    world.GetOrAddService<Roster>().byId[static_cast<std::int16_t>(viewId)] = Ref<PlayerManager>(&manager);
    return manager;
}

// A wall of scenery (tagged and layered "StaticObject") centred at `center`.
inline GameObject& Wall(World& world, glm::vec3 center, glm::vec3 size) {
    GameObject& wall = world.CreateObject("Wall");
    wall.tag = TagContant::STATIC_OBJECT;
    wall.layer = Layers::NameToLayer(LayerNames::STATIC_OBJECT);
    wall.transform().SetPosition(center);
    wall.AddComponent<BoxCollider>(size);
    return wall;
}

inline void Steps(World& world, float seconds, float frame = 0.02f) {
    int n = static_cast<int>(seconds / frame + 0.5f);
    for (int i = 0; i < n; ++i) world.Step(frame);
}

// Active components of type T in the active scene (pooled objects in use).
template <class T>
std::vector<T*> Live(World& world) {
    std::vector<T*> out;
    for (GameObject* root : world.scenes().activeScene().GetRootGameObjects()) {
        for (T* t : root->GetComponentsInChildren<T>()) out.push_back(t);
    }
    return out;
}

inline PlayerSkill& SkillOf(PlayerManager& p) {
    return *p.gameObject().GetComponent<PlayerSkill>();
}

// A world with an offline room, ready for heroes.
struct OfflineBattle {
    World world;
    OfflineBattle() {
        world.AddSystem<RealtimeSystem>();
        PrepareCombatWorld(world);
        EnterOfflineRoom(world);
    }
};

}  // namespace kestrel::test
