#pragma once
// Small battle pieces for the arena tests: heroes with their perception parts, a fake
// weapon holder, an offline room so that some characters belong to another actor.
#include "arena/ItemConfigs.h"
#include "character/IPlayerSkill.h"
#include "character/PerceptionParts.h"
#include "character/PlayerManager.h"
#include "foundation/ContentFiles.h"
#include "foundation/TagContant.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/realtime/NetworkView.h"
#include "platform/realtime/RealtimeSystem.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::test {

// The item looks of the content folder, read once; the arena tests' worlds draw their items
// with them as a battle's world does.
inline std::shared_ptr<const ItemConfigs> ContentItemLooks() {
    static const auto looks =
        std::make_shared<const ItemConfigs>(ItemConfigs::Load(ContentFiles::ResolveDir()));
    return looks;
}

// Holds one grade per weapon and accepts only strictly better ones.
class FakeSkill : public Component, public IPlayerSkill {
public:
    std::map<CommonSkillType, CommonSkillLevel> held;
    std::vector<std::pair<CommonSkillType, CommonSkillLevel>> equipped;

    void SetActiveSkill(CommonSkillType type, CommonSkillLevel level) override {
        held[type] = level;
        equipped.emplace_back(type, level);
    }
    void OnActivePrivateSkill(glm::vec2) override {}
    void OnActiveCommonSkill(CommonSkillType, glm::vec2) override {}
    bool CheckSkillTake(CommonSkillType type, CommonSkillLevel level) const override {
        auto it = held.find(type);
        return it == held.end() || level > it->second;
    }
    void DestroyBullet(std::int16_t) override {}
    bool IsUseDirectInput() const override { return true; }
    float GetCooldown() const override { return 1; }
};

inline void Step(World& world, float seconds, float frame = 0.02f) {
    for (float t = 0; t < seconds - 1e-4f; t += frame) world.Step(frame);
}

// A hero standing at (x, z) with view id `viewId` (owned by actor viewId / 1000).
inline PlayerManager& MakeHero(World& world, glm::vec2 at, int viewId, bool perception = true) {
    GameObject& hero = world.CreateObject("Hero " + std::to_string(viewId));
    hero.tag = TagContant::PLAYER;
    hero.layer = Layers::Player;
    hero.transform().SetPosition({at.x, 0.0f, at.y});
    hero.AddComponent<NetworkView>();
    auto& body = hero.AddComponent<Rigidbody>();
    body.SetFreezeRotation(true);
    hero.AddComponent<CapsuleCollider>(0.45f, 1.8f);
    GameObject& model = world.CreateObject("Body");
    model.transform().SetParent(&hero.transform(), false);
    auto& manager = hero.AddComponent<PlayerManager>();
    manager.heroType = HeroType::Tom;
    hero.AddComponent<FakeSkill>();
    if (perception) PerceptionParts::Attach(hero, manager);
    manager.OnInitiate(viewId, 1000);
    return manager;
}

inline void Place(PlayerManager& hero, glm::vec2 at) { hero.transform().SetPosition({at.x, 0.0f, at.y}); }

// A world whose offline client is actor 1 in a room of its own, so view ids of 2000 and up
// belong to somebody else.
struct OfflineBattle : ::testing::Test {
    World world;
    LogCapture logs;

    void SetUp() override {
        ItemConfigs::Set(world, ContentItemLooks());
        RealtimeClient& client = RealtimeSystem::Of(world).client();
        ASSERT_TRUE(client.SetOfflineMode(true));
        world.Step(0.02f);
        ASSERT_TRUE(client.CreateRoom("offline", RoomOptions{}));
        world.Step(0.02f);
        ASSERT_TRUE(client.InRoom());
        ASSERT_EQ(client.localActorNumber(), 1);
    }
};

}  // namespace kestrel::test
