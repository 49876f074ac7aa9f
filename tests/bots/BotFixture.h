#pragma once
// A world with the battle's content and bot brains but no battle scene: the test places the
// heroes, items and walls itself and starts the bots by hand. The AI tunings are made
// "sure" (every rate test passes at once, perfect aim, ranges of 10) unless a test changes them.
#include "bots/AIConfig.h"
#include "bots/AttackAI.h"
#include "bots/BotTunings.h"
#include "bots/CollectAI.h"
#include "bots/MovementAI.h"
#include "bots/PlayerBot.h"
#include "bots/SkillAI.h"
#include "character/PlayerManager.h"
#include "flow/BattleContent.h"
#include "flow/BattleSession.h"
#include "foundation/ContentFiles.h"
#include "foundation/EnumNames.h"
#include "foundation/GameDataMgr.h"
#include "foundation/TemplateRegistry.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/realtime/RealtimeSystem.h"
#include "support/LogGuards.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kestrel::test {

inline std::shared_ptr<const BattleContent> Content() {
    static const std::shared_ptr<const BattleContent> content = BattleContent::Load(ContentFiles::ResolveDir());
    return content;
}

inline AttackAIData SureAttack() {
    AttackAIData a;
    a.minAttackRate = a.maxAttackRate = 0;
    a.minAttackSuccessRate = a.maxAttackSuccessRate = 1;
    a.minAttackAccuracy = a.maxAttackAccuracy = 1;
    a.MinAttackRange = a.MaxAttackRange = 10;
    return a;
}

struct BotWorld : ::testing::Test {
    ScopedLogOutput quiet{false};  // restored when the fixture goes, whatever failed
    World world;
    std::unique_ptr<BattleSession> session;
    int nextMine = 1001;

    void SetUp() override {
        world.AddSystem<RealtimeSystem>();
        BattleOptions options;
        options.seed = 7;
        options.pilot = false;
        session = std::make_unique<BattleSession>(world, Content(), options);
        RealtimeClient& client = RealtimeSystem::Of(world).client();
        ASSERT_TRUE(client.SetOfflineMode(true));
        world.Step(0.02f);
        ASSERT_TRUE(client.CreateRoom("offline", RoomOptions{}));
        world.Step(0.02f);
        for (auto* slot : {&Data().AIConfig, &Data().TutorialAIConfig, &Data().TargetBotAIConfig,
                           &Data().TargetPlayerAIConfig}) {
            (*slot)->attackAIData = SureAttack();
            (*slot)->collectAIData.MinRange = 5;
            (*slot)->collectAIData.MaxRange = 15;
        }
    }

    GameDataMgr& Data() { return *BotTunings::DataMgr(world); }

    // A hero at (x, z); a bot of this client unless `bot` is false (a human of this client).
    // `id` 0 takes the next id of this client's range; another actor's id makes a copy.
    PlayerManager& Hero(HeroType hero, glm::vec2 at, bool bot = true, int id = 0) {
        const Template* tmpl = TemplateRegistry::Find("Hero_" + std::string(ToString(hero)));
        EXPECT_NE(tmpl, nullptr);
        GameObject& object = world.CreateObject(tmpl->name);
        tmpl->build(object);
        object.transform().SetPosition({at.x, 0.0f, at.y});
        auto& manager = *object.GetComponent<PlayerManager>();
        if (id == 0) id = nextMine++;
        if (bot) {
            manager.BattleInitiateBot(id, hero, 1, "Bot" + std::to_string(id), -1);
        } else {
            manager.OnInitiate(id, -1);
        }
        return manager;
    }
    static PlayerBot& Brain(PlayerManager& p) { return *p.gameObject().GetComponent<PlayerBot>(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(0.02f);
    }
    void Seconds(float s) { Frames(static_cast<int>(s / 0.02f + 0.5f)); }
};

}  // namespace kestrel::test
