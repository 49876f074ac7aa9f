#pragma once
// What a world needs before heroes can live in it (settings, hero data, pools, remote calls),
// and a hero built from the real template content.
#include "battle/NetCustomTypes.h"
#include "character/HeroTemplateConfigs.h"
#include "character/PlayerManager.h"
#include "data/HeroDataModel.h"
#include "data/HeroesDataConfig.h"
#include "foundation/ContentFiles.h"
#include "foundation/GameDataMgr.h"
#include "foundation/KestrelConfig.h"
#include "foundation/ObjectPools.h"
#include "foundation/TemplateConfigs.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/net/RealtimeClient.h"
#include "platform/realtime/RealtimeSystem.h"
#include "support/HeroWorld.h"

#include <memory>

namespace kestrel::test {

// The figures every hero has in a world of PrepareWorld (tests/support/HeroWorld.h).
inline constexpr std::int32_t kMaxHealth = kDefaultHeroHealth;
inline constexpr float kHeroSpeed = kDefaultHeroSpeed;

// The hero templates and animator of the content folder, read once.
inline const HeroTemplateConfigs& Templates() {
    static const HeroTemplateConfigs configs = HeroTemplateConfigs::Load(ContentFiles::ResolveDir());
    return configs;
}

inline void RegisterCharacterCalls(RealtimeClient& client) {
    NetCustomTypes::RegisterAll(client.types());
    PlayerManager::RegisterRpcs(client);
}

// An offline client alone in a room: actor 1, master, owner of every view id 1001..1999.
inline void EnterOfflineRoom(World& world) {
    RealtimeClient& client = RealtimeSystem::Of(world).client();
    RegisterCharacterCalls(client);
    client.SetOfflineMode(true);
    world.Step(0.02f);
    client.CreateRoom("offline", {});
    world.Step(0.02f);
}

// A hero of the content's template, placed and not yet initiated.
inline PlayerManager& BuildHero(World& world, HeroType hero, glm::vec3 position = glm::vec3(0.0f)) {
    GameObject& object = world.CreateObject("Hero");
    object.SetActive(false);
    object.transform().SetPosition(position);
    HeroTemplateConfigs::Build(object, *Templates().Find(hero), Templates().animator);
    object.SetActive(true);
    return *object.GetComponent<PlayerManager>();
}

}  // namespace kestrel::test
