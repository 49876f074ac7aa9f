/*
 * Checks spawning and despawning of objects through templates looked up by type. A test builds
 * template tables, hands them to the pools component, and then follows an object through
 * placement, return at once or after a delay, and reuse. Errors such as a missing template or a
 * wrong despawn are logged rather than thrown, so the tests read them from the log capture.
 */
#include "foundation/IItemPool.h"
#include "foundation/ObjectPools.h"
#include "foundation/TemplateRegistry.h"

#include "platform/base/Log.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

// Keeps the address of the pool it is handed, so a test can compare it with the world's pool. It
// does not own the pool, and the pointer is null until CachePool is called.
struct Bullet : Component, IItemPool {
    ObjectPool* pool = nullptr;
    void CachePool(ObjectPool& p) override { pool = &p; }
};
struct Marker : Component {
    std::string kind;
    explicit Marker(std::string k) : kind(std::move(k)) {}
};

Template MarkedTemplate(const std::string& name) {
    // The builder captures the name by value, because the template is used long after this
    // function has returned.
    return {name, [name](GameObject& o) { o.AddComponent<Marker>(name); }};
}

// Adds the rows in the order given, which matters where a type repeats.
std::shared_ptr<TemplateConfigs> Table(std::vector<std::pair<TemplateType, Template>> rows) {
    auto table = std::make_shared<TemplateConfigs>();
    for (auto& [type, tmpl] : rows) table->Add(type, tmpl);
    return table;
}

class ObjectPoolsTest : public ::testing::Test {
protected:
    World world;
    LogCapture log;

    // The second table may be null, as most of these tests pass it.
    ObjectPools& Make(std::shared_ptr<TemplateConfigs> items, std::shared_ptr<TemplateConfigs> affects) {
        return world.CreateObject("Pools").AddComponent<ObjectPools>(std::move(items), std::move(affects));
    }
};

TEST_F(ObjectPoolsTest, TemplatesComeFromBothTablesAndTheFirstOfATypeWins) {
    auto items = Table({{TemplateType::bullet_of_longgun, MarkedTemplate("pools.longgun")},
                        {TemplateType::bullet_of_longgun, MarkedTemplate("pools.longgun.second")}});
    auto affects = Table({{TemplateType::affect_stunned, MarkedTemplate("pools.stunned")},
                          {TemplateType::bullet_of_longgun, MarkedTemplate("pools.longgun.affect")}});
    ObjectPools& pools = Make(items, affects);
    // Four rows but two types. The first row of the items table wins over the later one beside it
    // and over the one in the affects table.
    ASSERT_EQ(pools.dicTemplate.size(), 2u);
    EXPECT_EQ(pools.GetTemplate(TemplateType::bullet_of_longgun)->name, "pools.longgun");
    EXPECT_EQ(pools.GetTemplate(TemplateType::affect_stunned)->name, "pools.stunned");

    EXPECT_EQ(pools.GetTemplate(TemplateType::fx_healing), nullptr);
    EXPECT_EQ(pools.SpawnObject(TemplateType::fx_healing), nullptr);
    // One message from GetTemplate and one from SpawnObject: both report the missing type and
    // return null.
    EXPECT_EQ(log.Count(LogLevel::Error, "Missing template :fx_healing"), 2u);
}

TEST_F(ObjectPoolsTest, SpawnPlacesTheObjectAndHandsItsPoolToPooledComponents) {
    Template bullet{"pools.bullet", [](GameObject& o) { o.AddComponent<Bullet>(); }};
    ObjectPools& pools = Make(Table({{TemplateType::bullet_of_shortgun, bullet}}), nullptr);
    GameObject* spawned = pools.SpawnObject(TemplateType::bullet_of_shortgun, glm::vec3(1, 2, 3));
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->transform().position(), glm::vec3(1, 2, 3));
    // The component receives the world's pool, not the ObjectPools component that did the
    // spawning.
    EXPECT_EQ(spawned->GetComponent<Bullet>()->pool, &world.pools());
    EXPECT_TRUE(world.pools().IsSpawned(*spawned));

    // This overload takes the template itself, so no table lookup by type is involved. In glm the
    // first quaternion argument is w, which makes this the identity rotation.
    GameObject* other = pools.SpawnObject(bullet, glm::vec3(4, 0, 4), glm::quat(1, 0, 0, 0));
    ASSERT_NE(other, nullptr);
    // The first bullet is still in use, so the pool must not hand it out again.
    EXPECT_NE(other, spawned);
    EXPECT_EQ(other->GetComponent<Bullet>()->pool, &world.pools());
}

TEST_F(ObjectPoolsTest, DespawningTwiceOrAForeignObjectIsReported) {
    ObjectPools& pools = Make(Table({{TemplateType::ball_of_bomb, MarkedTemplate("pools.bomb")}}), nullptr);
    GameObject* ball = pools.SpawnObject(TemplateType::ball_of_bomb);
    ASSERT_NE(ball, nullptr);
    // The error message quotes the object's name, so it is set to something the test can search
    // for.
    ball->name = "Ball";
    pools.DespawnObject(*ball);
    // Despawning switches the object off and keeps it for reuse, which is why the pointer can
    // still be used below.
    EXPECT_FALSE(ball->activeSelf());
    EXPECT_EQ(log.Count("is not spawn by object pool"), 0u);
    pools.DespawnObject(*ball);
    EXPECT_EQ(log.Count(LogLevel::Error, "Object :Ball is not spawn by object pool"), 1u);

    GameObject& stranger = world.CreateObject("Stranger");
    pools.DespawnObject(stranger);
    EXPECT_EQ(log.Count(LogLevel::Error, "Object :Stranger is not spawn by object pool"), 1u);
    // A refused despawn leaves the object as it was, still active.
    EXPECT_TRUE(stranger.activeSelf());

    // A recycled object comes back from the pool.
    EXPECT_EQ(pools.SpawnObject(TemplateType::ball_of_bomb), ball);
}

TEST_F(ObjectPoolsTest, DelayedDespawnWaitsForTheTime) {
    ObjectPools& pools = Make(Table({{TemplateType::fx_healing, MarkedTemplate("pools.heal")}}), nullptr);
    GameObject* fx = pools.SpawnObject(TemplateType::fx_healing);
    ASSERT_NE(fx, nullptr);
    pools.DespawnObject(*fx, 0.5f);
    // Ten frames make 0.4 s and four more 0.56 s. The limit of 0.5 s falls between two frames, at
    // 12.5 of them, so rounding cannot tip the result.
    for (int i = 0; i < 10; ++i) world.Step(0.04f);
    EXPECT_TRUE(fx->activeSelf());
    for (int i = 0; i < 4; ++i) world.Step(0.04f);
    EXPECT_FALSE(fx->activeSelf());
}

TEST_F(ObjectPoolsTest, RowsNamingNoBuilderAreSkippedWithAMessage) {
    auto table = std::make_shared<TemplateConfigs>();
    // Writes the row directly instead of using Add, so that it holds a name with no builder behind
    // it.
    table->itemConfigs = {{TemplateType::item_on_map, "pools.never.registered"}};
    ObjectPools& pools = Make(table, nullptr);
    EXPECT_TRUE(pools.dicTemplate.empty());
    // Logged while the component is being added, before anything is spawned.
    EXPECT_EQ(log.Count(LogLevel::Error, "Missing template :pools.never.registered"), 1u);
}

TEST(TemplateConfigs, ReadsRowsByBuilderName) {
    auto table = json::FromJsonText<TemplateConfigs>(
        R"({"itemConfigs": [{"itemType": "Tom", "template": "hero.tom"}, {"itemType": 2001, "template": "model.tom"}]})");
    ASSERT_EQ(table.ItemConfigs().size(), 2u);
    // itemType can be given as a name or as a number: "Tom" is read as Tom, and 2001 becomes
    // UI_Tom.
    EXPECT_EQ(table.itemConfigs[0].itemType, TemplateType::Tom);
    EXPECT_EQ(table.itemConfigs[1].itemType, TemplateType::UI_Tom);
    EXPECT_EQ(table.itemConfigs[1].templateName, "model.tom");
    // Written back, the type takes its name form, and templateName appears under the key
    // "template".
    EXPECT_EQ(nlohmann::json(table.itemConfigs[0]).dump(), R"({"itemType":"Tom","template":"hero.tom"})");
}

}  // namespace
}  // namespace kestrel::test
