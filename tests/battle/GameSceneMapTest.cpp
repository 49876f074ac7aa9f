/*
 * Checks the map that ships with the game, both as data and as a built scene. The fixture loads
 * the map and builds it into a fresh world for each test, which then compares collider counts with
 * the map's lists and probes points with physics queries. A further test feeds broken documents to
 * the parser and expects errors that name the field. The last one loads the registered scene,
 * first without a connection and then from an offline room, to see where each leads.
 */
#include "battle/GameManager.h"
#include "battle/GameSceneBuilder.h"
#include "battle/HeroesSpawner.h"
#include "battle/GameSceneMap.h"
#include "battle/LandItemPositions.h"
#include "battle/PlayerPostions.h"
#include "foundation/ContentError.h"
#include "foundation/ContentFiles.h"
#include "platform/base/Log.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/realtime/RealtimeSystem.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

class GameSceneContent : public ::testing::Test {
protected:
    void SetUp() override {
        map = GameSceneMap::Load(ContentFiles::ResolveDir());
        GameSceneBuilder::BuildMap(world.scenes().activeScene(), map);
    }
    // Only the StaticObject and House layers are queried, so an empty result means clear of
    // buildings, borders and house walls, not of everything in the scene.
    std::vector<Collider*> SolidAt(glm::vec3 point, float radius) {
        return PhysicsWorld::Of(world).OverlapSphere(point, radius, Layers::Mask({"StaticObject", "House"}), false);
    }
    GameSceneMap map;
    World world;
};

TEST_F(GameSceneContent, ACityBlockOf140UnitsClosedByItsBorder) {
    EXPECT_EQ(map.width, 140.0f);
    EXPECT_EQ(map.depth, 140.0f);
    int buildings = 0, houseWalls = 0, doors = 0, roofs = 0, bushes = 0;
    for (GameObject* root : world.scenes().activeScene().GetRootGameObjects()) {
        for (BoxCollider* box : root->GetComponentsInChildren<BoxCollider>()) {
            ColliderBounds b = box->bounds();
            // Half of 140 is 70; the extra 0.01 absorbs rounding in the bounds. Border walls have
            // to stay inside this limit too.
            EXPECT_GE(b.min().x, -70.01f) << box->gameObject().name;
            EXPECT_LE(b.max().x, 70.01f) << box->gameObject().name;
            EXPECT_GE(b.min().z, -70.01f) << box->gameObject().name;
            EXPECT_LE(b.max().z, 70.01f) << box->gameObject().name;
            const GameObject& o = box->gameObject();
            // Triggers are left out of the solid counts, so doors and bushes cannot pass for
            // buildings or walls.
            if (o.layer == Layers::StaticObject && o.tag == "StaticObject" && !box->isTrigger()) ++buildings;
            if (o.layer == Layers::House && !box->isTrigger()) ++houseWalls;
            if (o.name == "Door" && box->isTrigger()) ++doors;
            if (o.tag == "Grass" && box->isTrigger()) ++bushes;
        }
        // Roofs are looked for under the house root, so a house built without one lowers the
        // count.
        if (root->tag == "House" && root->transform().Find("Roof")) ++roofs;
    }
    // Border walls carry the same layer and tag as buildings, hence the four extra.
    EXPECT_EQ(buildings, int(map.buildings.size()) + 4);  // the four border walls
    EXPECT_EQ(doors, int(map.houses.size()));
    EXPECT_EQ(roofs, int(map.houses.size()));
    EXPECT_EQ(houseWalls, 5 * int(map.houses.size()));  // four walls, the door's split in two
    EXPECT_EQ(bushes, int(map.bushes.size()));
    // Without these minimums the equalities above would also hold for a map with no houses or
    // bushes, as 0 equals 0.
    EXPECT_GE(map.houses.size(), 2u);
    EXPECT_GE(map.bushes.size(), 4u);

    // The border stops anything just inside the edge, on every side.
    for (glm::vec3 edge : {glm::vec3(0, 0, -69.5f), glm::vec3(0, 0, 69.5f), glm::vec3(-69.5f, 0, 0), glm::vec3(69.5f, 0, 0)}) {
        // The sphere spans 69.3 to 69.7 along its axis, so the wall has to reach inwards at least
        // that far to be hit.
        EXPECT_FALSE(SolidAt(edge, 0.2f).empty());
    }
}

TEST_F(GameSceneContent, StartPointsAndItemSlotsStandClearOfEveryWall) {
    PlayerPostions* points = world.FindObjectOfType<PlayerPostions>();
    ASSERT_NE(points, nullptr);
    ASSERT_GE(points->playerPositions.size(), 12u);
    for (glm::vec3 p : points->playerPositions) {
        // Start points need a full unit of clearance, item slots below only half a unit.
        EXPECT_TRUE(SolidAt(p, 1.0f).empty()) << "start point " << p.x << "," << p.z;
    }
    int lands = 0;
    for (GameObject* root : world.scenes().activeScene().GetRootGameObjects()) {
        auto* land = root->GetComponent<LandItemPositions>();
        // Lands are recognised by their component; all other roots are passed over.
        if (!land) continue;
        ++lands;
        EXPECT_GE(land->itemPostions.size(), 12u) << "land " << int(land->landId);
        for (Vector2D slot : land->itemPostions) {
            // A slot is a point on the ground plane, so its y becomes the world's z.
            EXPECT_TRUE(SolidAt({float(slot.x), 0, float(slot.y)}, 0.5f).empty())
                << "land " << int(land->landId) << " slot " << slot.x << "," << slot.y;
        }
    }
    EXPECT_GE(lands, 2);
    // And the check can fail: the centre of a building is solid.
    ASSERT_FALSE(map.buildings.empty());
    EXPECT_FALSE(SolidAt({map.buildings[0].x, 0, map.buildings[0].z}, 0.5f).empty());
}

TEST(GameSceneMapErrors, NameTheFieldAtFault) {
    struct Case {
        const char* document;
        const char* field;
    };
    // Errors give the path to the field, with the index of the list element, as in houses[0].door.
    // A misspelt key is reported under the spelling found in the document, and a missing list by
    // its bare name.
    const Case cases[] = {
        {R"({"startPoints":[{"x":80,"z":0}],"itemLands":[]})", "startPoints[0]"},
        {R"({"startPoints":[{"x":0,"z":0}],"itemLands":[{"landId":1,"slots":[]}]})", "itemLands[0].slots"},
        {R"({"startPoints":[{"x":0,"z":0}],"itemLands":[],"houses":[{"door":"up"}]})", "houses[0].door"},
        {R"({"startPoints":[{"x":0,"z":0}],"itemLands":[],"buildings":[{"widht":3}]})", "buildings[0].widht"},
        {R"({"startPoints":[{"x":"a","z":0}],"itemLands":[]})", "startPoints[0].x"},
        {R"({"itemLands":[]})", "startPoints"},
    };
    for (const Case& c : cases) {
        try {
            GameSceneMap::FromDocument(nlohmann::json::parse(c.document));
            // Reached only when the document was accepted. An exception of another type is not
            // caught here and fails the test by itself.
            ADD_FAILURE() << "accepted " << c.document;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), GameSceneMap::kFile);
            // Looks for the path inside the message, so the wording around it is free to change.
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace kestrel::test

namespace kestrel::test {
namespace {

TEST(GameSceneBattle, LoadsTheMapWithItsConductorOrGoesBackWhenNotConnected) {
    const GameSceneMap map = GameSceneMap::Load(ContentFiles::ResolveDir());
    bool loadingScene = false;
    {
        // The inner scope destroys this unconnected world before the connected one is made.
        World world;
        world.scenes().RegisterScene("LoadingScene", [&](Scene&) { loadingScene = true; });
        GameSceneBuilder::Register(world.scenes(), map);
        // Loading itself succeeds; the way back to the loading scene shows after the step that
        // follows.
        ASSERT_TRUE(world.scenes().LoadScene("GameScene"));
        world.Step(0.02f);
        EXPECT_TRUE(loadingScene) << "not connected: back to the loading scene";
    }

    World world;
    RealtimeClient& c = RealtimeSystem::Of(world).client();
    ASSERT_TRUE(c.SetOfflineMode(true));
    world.Step(0.02f);
    // Hero 3 is Guzo, which is why the log check at the end looks for Hero_Guzo. The hero is set
    // before the room is created, so it is there when the battle scene starts.
    c.SetLocalPlayerProperties({{"HeroType", Value(std::uint8_t(3))}});
    ASSERT_TRUE(c.CreateRoom("solo", {}));
    world.Step(0.02f);
    // Capturing begins before the scene loads, so messages from its start are caught.
    LogCapture log;
    GameSceneBuilder::Register(world.scenes(), map);
    ASSERT_TRUE(world.scenes().LoadScene("GameScene"));
    world.Step(0.02f);
    world.Step(0.02f);
    EXPECT_EQ(world.scenes().activeScene().name(), "GameScene");
    auto* spawner = world.FindObjectOfType<HeroesSpawner>();
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(world.FindObjectOfType<GameManager>(), nullptr);
    // Stops the test on a wrong size, which keeps the index 0 below valid.
    ASSERT_EQ(spawner->heroesTemplate.itemConfigs.size(), 8u);
    EXPECT_EQ(spawner->heroesTemplate.itemConfigs[0].itemType, TemplateType::Tom);
    EXPECT_EQ(spawner->heroesTemplate.itemConfigs[0].templateName, "Hero_Tom");
    EXPECT_NE(world.FindObjectOfType<PlayerPostions>(), nullptr);
    // The hero builders are the character library's; without them the master's hero is named missing.
    EXPECT_TRUE(log.Contains("Missing template :Hero_Guzo"));
}

}  // namespace
}  // namespace kestrel::test
