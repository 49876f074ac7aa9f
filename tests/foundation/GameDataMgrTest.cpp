/*
 * Checks how the data manager prepares its tables, with one set of hooks run when its object wakes
 * and another when InitiateData is called. The fixture keeps the object inactive while a test
 * fills in the tables, and the hooks write names to a journal from which order and omissions can
 * be read. The last test covers a developer-mode component that takes its switch from the world's
 * settings.
 */
#include "foundation/DevMode.h"
#include "foundation/GameDataMgr.h"
#include "foundation/KestrelConfig.h"

#include "platform/base/Log.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kestrel {
// Stand-ins for tables that later libraries define (this test links none of them).
class HeroesDataConfig {};
// Empty but complete, because std::make_shared has to know the size of the type it creates.
class PrivateSkillsConfig {};
class LeagueConfigs {};
class RewardBattleConfig {};
}  // namespace kestrel

namespace kestrel::test {
namespace {

class GameDataMgrTest : public ::testing::Test {
protected:
    World world;
    LogCapture log;
    std::vector<std::string> journal;

    // Fills an inactive object's manager, then wakes it.
    GameDataMgr& Make(const std::function<void(GameDataMgr&)>& fill) {
        GameObject& object = world.CreateObject("GameData");
        // Must come before AddComponent: on an active object the manager would wake at once,
        // before fill has given it any tables.
        object.SetActive(false);
        GameDataMgr& mgr = object.AddComponent<GameDataMgr>();
        fill(mgr);
        object.SetActive(true);
        return mgr;
    }

    // Returns a hook that ignores its table and records the given name. T appears only inside the
    // returned lambda, so callers have to spell it out.
    template <class T>
    auto Note(std::string what) {
        return [this, what](T&) { journal.push_back(what); };
    }

    std::shared_ptr<ImageConfigs> Images() {
        auto images = std::make_shared<ImageConfigs>();
        // InitDic is left uncalled, so a filled lookup later shows that the manager built it.
        images->configs = {{ImageType::gold_ui_button, {"gold"}}};
        return images;
    }
};

TEST_F(GameDataMgrTest, InitiateBuildsPresentTablesInOrder) {
    auto images = Images();
    // The tables are set with rewards first, unlike the expected journal, so the order seen is the
    // manager's own.
    Make([&](GameDataMgr& m) {
        m.rewardBattleConfig.Set(std::make_shared<RewardBattleConfig>(), Note<RewardBattleConfig>("rewards"));
        m.heroesData.Set(std::make_shared<HeroesDataConfig>(), Note<HeroesDataConfig>("heroes"));
        m.privateSkill.Set(std::make_shared<PrivateSkillsConfig>(), Note<PrivateSkillsConfig>("skills"));
        m.imageConfigs = images;
    });
    EXPECT_EQ(journal, (std::vector<std::string>{"skills", "heroes", "rewards"}));
    EXPECT_EQ(images->GetImage(ImageType::gold_ui_button).key, "gold");
}

TEST_F(GameDataMgrTest, ADuplicateBuildsNothing) {
    Make([&](GameDataMgr& m) { m.heroesData.Set(std::make_shared<HeroesDataConfig>(), Note<HeroesDataConfig>("first")); });
    auto images = Images();
    // The world already has a manager, so this one is the duplicate: waking it may run neither its
    // hook nor the image lookup.
    GameDataMgr& second = Make([&](GameDataMgr& m) {
        m.heroesData.Set(std::make_shared<HeroesDataConfig>(), Note<HeroesDataConfig>("second"));
        m.imageConfigs = images;
    });
    EXPECT_EQ(journal, std::vector<std::string>{"first"});
    EXPECT_TRUE(images->dic().empty());
    second.InitiateData();
    EXPECT_EQ(journal, std::vector<std::string>{"first"});
}

TEST_F(GameDataMgrTest, ARewardTableFailureIsLoggedAndTheRestStands) {
    auto images = Images();
    Make([&](GameDataMgr& m) {
        m.imageConfigs = images;
        m.rewardBattleConfig.Set(std::make_shared<RewardBattleConfig>(),
                                 [](RewardBattleConfig&) { throw std::runtime_error("no hero announced"); });
    });
    // The exception does not escape from Make; it ends as a single error entry with its type and
    // message, and the image lookup is still built.
    EXPECT_EQ(log.Count(LogLevel::Error, "[ex] runtime_error: no hero announced"), 1u);
    EXPECT_FALSE(images->dic().empty());
}

TEST_F(GameDataMgrTest, InitiateDataRunsLeaguesThenHeroesAndSkipsAbsentTables) {
    GameDataMgr& mgr = Make([&](GameDataMgr& m) {
        // The second argument is the hook run on waking, left empty here, and the third is the one
        // for InitiateData. That is why the journal stays empty until the explicit call. Heroes
        // are set before leagues, yet leagues run first.
        m.heroesData.Set(std::make_shared<HeroesDataConfig>(), {}, Note<HeroesDataConfig>("heroes"));
        m.LeagueConfigs.Set(std::make_shared<LeagueConfigs>(), {}, Note<LeagueConfigs>("leagues"));
        // Hooks without a table never run.
        m.privateSkill.Set(nullptr, Note<PrivateSkillsConfig>("absent"), Note<PrivateSkillsConfig>("absent"));
    });
    EXPECT_TRUE(journal.empty());
    mgr.InitiateData();
    EXPECT_EQ(journal, (std::vector<std::string>{"leagues", "heroes"}));
}

TEST(DevMode, FollowsTheSettingsAndRecordsActionsOnlyWhenEnabled) {
    for (bool onGui : {true, false}) {
        World world;
        KestrelConfig config;
        config.IS_USE_ON_GUI = onGui;
        // Enabled before the component is added, because isEnable is read right after
        // AddComponent, with no frame in between.
        config.Enable(world);
        DevMode& dev = world.CreateObject("Dev").AddComponent<DevMode>();
        EXPECT_EQ(dev.isEnable, onGui);
        dev.TestMethod("ShowNotification", [] {});
        EXPECT_EQ(dev.actions.size(), onGui ? 1u : 0u);
        if (onGui) {
            EXPECT_EQ(dev.actions[0].first, "ShowNotification");
        }
        // The world refers to this config object, which is destroyed before the world because it
        // was declared later. Disable takes the reference back while both still exist.
        config.Disable(world);
    }
}

}  // namespace
}  // namespace kestrel::test
