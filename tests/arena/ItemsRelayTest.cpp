/*
 * Runs one battle in several worlds joined by a relay and checks that they end up with the same
 * items on the map. A spawner is made in each world; the master's lays out by itself, and the
 * others get their layout when the master sends it to their actor number. Takes then travel
 * between them as TakeItemRPC. Results arrive some frames after a send, so the test pumps frames
 * until a condition holds before it compares worlds.
 */
#include "ArenaFixtures.h"
#include "arena/SpawnItemOnMap.h"
#include "battle/LandItemPositions.h"
#include "battle/NetCustomTypes.h"
#include "platform/core/GameObject.h"
#include "platform/realtime/NetworkView.h"
#include "support/RelayWorlds.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

// Land 1 gets 12 slots and Land 2 only 10, while the layout puts 12 items on each land, so two
// items of Land 2 must share slots already in use. That makes the later count of 24 a check on ids
// too.
SpawnItemOnMap& MakeSpawner(World& world) {
    ItemConfigs::Set(world, ContentItemLooks());
    auto& land = world.CreateObject("Land 1").AddComponent<LandItemPositions>();
    for (int i = 0; i < 12; ++i) land.itemPostions.push_back({static_cast<std::int16_t>(4 * i - 20), -8});
    auto& land2 = world.CreateObject("Land 2").AddComponent<LandItemPositions>();
    for (int i = 0; i < 10; ++i) land2.itemPostions.push_back({30, static_cast<std::int16_t>(4 * i)});
    GameObject& object = world.CreateObject("SpawnItemOnMap");
    object.AddComponent<NetworkView>();
    return object.AddComponent<SpawnItemOnMap>();
}

// id -> (type, level, x, z) of the items a spawner registered.
std::map<int, std::tuple<int, int, int, int>> Registered(const SpawnItemOnMap& spawner) {
    std::map<int, std::tuple<int, int, int, int>> out;
    for (const auto& [id, ref] : spawner.dicItem) {
        const ItemOnMap* item = ref.get();
        if (!item) continue;
        const glm::vec3 p = item->transform().position();
        // Rounding to whole units lets maps from two worlds be compared with plain equality.
        out[id] = {int(item->itemType), int(item->skillLevel), int(std::lround(p.x)), int(std::lround(p.z))};
    }
    return out;
}

TEST(ItemsOverTheRelay, EveryClientAndALateJoinerGetTheMastersLayoutAndTheMastersTakes) {
    RelayWorlds net;
    auto setup = [](RealtimeClient& c) {
        NetCustomTypes::RegisterAll(c.types());
        SpawnItemOnMap::RegisterRpcs(c);
    };
    ASSERT_TRUE(net.Start(2, setup));
    ASSERT_TRUE(net.JoinRoom("battle"));
    SpawnItemOnMap& master = MakeSpawner(net.world(0));
    SpawnItemOnMap& other = MakeSpawner(net.world(1));
    ASSERT_TRUE(net.Until([&] { return master.IsLayoutSpawned(); }));
    EXPECT_FALSE(other.IsLayoutSpawned()) << "only the master lays out";
    ASSERT_EQ(master.listItemData.size(), 24u);

    master.SendLayoutTo(net.client(1).localActorNumber());
    ASSERT_TRUE(net.Until([&] { return other.IsLayoutSpawned(); }));
    EXPECT_EQ(other.listItemData, master.listItemData);
    EXPECT_EQ(Registered(other), Registered(master));
    EXPECT_EQ(Registered(master).size(), 24u) << "every item has its own id, even on shared slots";

    const int late = net.AddWorld();
    ASSERT_TRUE(net.ConnectWorld(late));
    ASSERT_TRUE(net.JoinWorld(late));
    SpawnItemOnMap& joiner = MakeSpawner(net.world(late));
    net.Frames(3);
    master.SendLayoutTo(net.client(late).localActorNumber());
    ASSERT_TRUE(net.Until([&] { return joiner.IsLayoutSpawned(); }));
    EXPECT_EQ(Registered(joiner), Registered(master));

    // A take announced by somebody other than the master is ignored; the master's is applied.
    const auto id = static_cast<std::int16_t>(master.dicItem.begin()->first);
    other.gameObject().GetComponent<NetworkView>()->RPC("TakeItemRPC", ReceiverGroup::Others, std::int16_t{2001}, id);
    // No change is expected, so there is no condition to wait for; 20 frames give the call time to
    // arrive.
    net.Frames(20);
    EXPECT_TRUE(joiner.dicItem.count(id));
    EXPECT_TRUE(master.dicItem.count(id));
    master.gameObject().GetComponent<NetworkView>()->RPC("TakeItemRPC", ReceiverGroup::Others, std::int16_t{1001}, id);
    ASSERT_TRUE(net.Until([&] { return !other.dicItem.count(id) && !joiner.dicItem.count(id); }));
    // One of the 24 items is gone after the master's take.
    EXPECT_EQ(other.dicItem.size(), 23u);
}

}  // namespace
}  // namespace kestrel::test
