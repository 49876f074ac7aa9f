/*
 * Follows map items from the layout through their looks to being picked up or dropped. The layout
 * tests call MakeLayout on hand-made lands, and the look tests read the item table and build
 * single items from it. The pick-up tests share a fixture in which a spawner lays out one land in
 * an offline battle; they then place heroes on items and step the world, since taking an item
 * needs time in contact. Items start hidden, so a test must activate them before a hero can take
 * one.
 */
#include "ArenaFixtures.h"
#include "arena/ItemConfigs.h"
#include "arena/ItemLookRenderer.h"
#include "arena/ItemOnMap.h"
#include "arena/ObjectItems.h"
#include "arena/SpawnItemOnMap.h"
#include "battle/LandItemPositions.h"
#include "foundation/ContentFiles.h"
#include "foundation/Util.h"
#include "platform/physics/SphereCollider.h"
#include "platform/visual/DiscRenderer.h"
#include "platform/visual/LabelRenderer.h"
#include "platform/visual/ViewContext.h"

#include <glm/geometric.hpp>

#include <set>
#include <tuple>

namespace kestrel::test {
namespace {

// Slots lie 3 units apart along x at a fixed second coordinate of 5. With 12 slots, origin 0
// covers x 0 to 33 and origin 100 covers 100 to 133, so an item's x alone tells which land it came
// from.
LandItemPositions& MakeLand(World& world, int id, int slots, int originX) {
    auto& land = world.CreateObject("Land " + std::to_string(id)).AddComponent<LandItemPositions>();
    land.landId = static_cast<std::uint8_t>(id);
    for (int i = 0; i < slots; ++i)
        land.itemPostions.push_back({static_cast<std::int16_t>(originX + 3 * i), 5});
    return land;
}

// Items lying on the map now (pooled ones are inactive).
std::vector<ItemOnMap*> SpawnedItems(World& world) {
    std::vector<ItemOnMap*> out;
    // Starts from the scene's root objects and searches their children as well, so an item is
    // found whether or not it has a parent.
    for (GameObject* root : world.scenes().activeScene().GetRootGameObjects()) {
        for (ItemOnMap* item : root->GetComponentsInChildren<ItemOnMap>()) out.push_back(item);
    }
    return out;
}

TEST(ItemLayout, TwelveItemsPerLandInTheFixedOrderOnDistinctSlots) {
    World world;
    auto& a = MakeLand(world, 1, 12, 0);
    auto& b = MakeLand(world, 2, 12, 100);
    auto layout = SpawnItemOnMap::MakeLayout({&a, &b});
    ASSERT_EQ(layout.size(), 24u);
    // The type changes with each item and the grade after every third one. Item 7, for example,
    // has type types[7 % 3] = 2 and grade grades[7 / 3] = 2. A land therefore gets each type twice
    // at grade 1 and once at grades 2 and 3.
    const int types[] = {3, 2, 1};
    const int grades[] = {1, 1, 2, 3};
    for (int land = 0; land < 2; ++land) {
        std::set<std::pair<int, int>> slots;
        for (int k = 0; k < 12; ++k) {
            const ItemData& item = layout[land * 12 + k];
            EXPECT_EQ(item.type, types[k % 3]) << "land " << land << " item " << k;
            EXPECT_EQ(item.level, grades[k / 3]) << "land " << land << " item " << k;
            slots.insert({item.position.x, item.position.y});
            // Land 1 starts at x 100, so this fails if an item was given a slot of the other land.
            EXPECT_EQ(item.position.x >= 100, land == 1);
        }
        EXPECT_EQ(slots.size(), 12u);
    }
}

TEST(ItemLayout, ALandShortOfSlotsReusesThemAndSaysSo) {
    World world;
    LogCapture logs;
    auto& land = MakeLand(world, 1, 5, 0);
    auto layout = SpawnItemOnMap::MakeLayout({&land});
    ASSERT_EQ(layout.size(), 12u);
    // With 5 slots the items wrap round in order: item 5 is back on the slot of item 0, and item
    // 11 is on the slot of item 1 because 11 % 5 = 1. The 12 - 5 = 7 items without a slot of their
    // own log one message each.
    EXPECT_EQ(layout[5].position, layout[0].position);
    EXPECT_EQ(layout[11].position, layout[1].position);
    EXPECT_EQ(logs.Count("Oop,we have problem"), 7u);
}

TEST(ItemLayout, JsonHasTheAgreedMembersAndPlainIntegers) {
    const char* text = R"({"listItemData":[{"type":3,"level":1,"position":{"x":12,"y":-4}}]})";
    ObjectItems parsed = json::FromJsonText<ObjectItems>(text);
    ASSERT_EQ(parsed.listItemData.size(), 1u);
    EXPECT_EQ(parsed.listItemData[0], (ItemData{3, 1, {12, -4}}));
    // Comparing parsed JSON values instead of text leaves member order and spacing out of it,
    // while a renamed, missing or extra member still fails.
    EXPECT_EQ(nlohmann::json(parsed), nlohmann::json::parse(text));
    EXPECT_THROW(json::FromJsonText<ObjectItems>(R"({"listItemData":[{"type":300}]})"), json::JsonError);
}

TEST(ItemLooks, EveryTypeAndGradeHasAMeshAndAMaterial) {
    ItemConfigs configs = ItemConfigs::Load(ContentFiles::ResolveDir());
    ItemDataParam silverGun = configs.GetItemData(ItemType::longGun, CommonSkillLevel::silver);
    ASSERT_TRUE(silverGun.mesh && silverGun.mat);
    EXPECT_EQ(silverGun.level, CommonSkillLevel::silver);
    // Grades of one weapon share the mesh and differ in the material.
    EXPECT_NE(configs.GetItemData(ItemType::longGun, CommonSkillLevel::gold).mat, silverGun.mat);
    EXPECT_EQ(configs.GetItemData(ItemType::longGun, CommonSkillLevel::gold).mesh, silverGun.mesh);
    EXPECT_TRUE(configs.GetWeaponMaterial(ItemType::boom, CommonSkillLevel::gold));

    LogCapture logs;
    // A combination that the table lacks gives back an empty mesh and material and logs once,
    // instead of throwing.
    ItemDataParam missing = configs.GetItemData(ItemType::hp, CommonSkillLevel::gold);
    EXPECT_FALSE(missing.mesh || missing.mat);
    EXPECT_EQ(logs.Count("missing item data : type:hp-level:gold"), 1u);
    EXPECT_FALSE(configs.GetWeaponMaterial(ItemType::mischief, CommonSkillLevel::gold));
    EXPECT_EQ(logs.Count("missing material data"), 1u);
}

TEST(ItemLooks, ATableWithoutAGradeIsRefusedNamingTheFile) {
    auto document = nlohmann::json::parse(
        R"({"itemConfigs":[{"itemType":"boom","mesh":{"shape":"box"},"levels":[{"level":"common","mat":{}}]}]})");
    try {
        ItemConfigs::FromDocument(document);
        // FAIL is reached only when nothing was thrown. An exception of another type is not caught
        // below and fails the test as well.
        FAIL() << "accepted a table without silver and gold";
    } catch (const ContentError& e) {
        // The document was parsed from a string here, so the file name in the message has to come
        // from ItemConfigs itself.
        EXPECT_NE(std::string(e.what()).find("items.json"), std::string::npos) << e.what();
    }
}

TEST_F(OfflineBattle, EachKindAndGradeOnTheMapLooksAndReadsDifferently) {
    struct Case {
        ItemType type;
        CommonSkillLevel level;
        const char* label;
    };
    const Case cases[] = {
        {ItemType::boom, CommonSkillLevel::common, "Bomb"},
        {ItemType::boom, CommonSkillLevel::silver, "Silver bomb"},
        {ItemType::boom, CommonSkillLevel::gold, "Gold bomb"},
        {ItemType::longGun, CommonSkillLevel::common, "Long gun"},
        {ItemType::longGun, CommonSkillLevel::gold, "Gold long gun"},
        {ItemType::shortgun, CommonSkillLevel::silver, "Silver shotgun"},
        {ItemType::hp, CommonSkillLevel::none, "Health pack"},
        {ItemType::mischief, CommonSkillLevel::none, "Disguise"},
    };
    std::set<std::string> labels;
    // Kind and tint are stored together: the three bombs share a kind, so they count as different
    // looks only if their tints differ.
    std::set<std::tuple<int, float, float, float>> looks;  // model kind and tint
    for (const Case& c : cases) {
        GameObject& object = world.CreateObject("Item");
        ItemOnMap::Build(object);
        ItemOnMap& item = *object.GetComponent<ItemOnMap>();
        item.InitType(c.type, c.level);
        ASSERT_TRUE(item.lookRenderer && item.glowRenderer && item.labelRenderer);
        const ItemLookRenderer& look = *item.lookRenderer.get();
        EXPECT_TRUE(look.visible && item.glowRenderer->visible && item.labelRenderer->visible) << c.label;
        EXPECT_EQ(look.kind, c.type);
        EXPECT_EQ(item.labelRenderer->text, c.label);
        EXPECT_EQ(ItemOnMap::LabelOf(c.type, c.level), c.label);
        // The halo carries the same colour as the part of the model that tells the grade.
        EXPECT_EQ(item.glowRenderer->color().WithAlpha(1), look.tint.WithAlpha(1)) << c.label;
        labels.insert(item.labelRenderer->text);
        looks.insert({int(look.kind), look.tint.r, look.tint.g, look.tint.b});
        // Every model draws something of its own.
        MeshBuilder mesh;
        look.BuildMesh(mesh, ViewContext{});
        EXPECT_GT(mesh.faces().size(), 10u) << c.label;
    }
    // A set drops duplicates, so its size equals the number of cases only if no two items share a
    // label, or a look in the next check.
    EXPECT_EQ(labels.size(), std::size(cases));
    EXPECT_EQ(looks.size(), std::size(cases));

    // Without a look in the table the item shows nothing at all (and the table says why).
    GameObject& object = world.CreateObject("Item");
    ItemOnMap::Build(object);
    ItemOnMap& item = *object.GetComponent<ItemOnMap>();
    item.InitType(ItemType::hp, CommonSkillLevel::gold);
    EXPECT_FALSE(item.lookRenderer->visible || item.glowRenderer->visible || item.labelRenderer->visible);
    EXPECT_TRUE(logs.Contains("missing item data"));
}

// Adds a laid-out map to the offline battle. LayOut must run before Item, which reads the
// spawner's registered items.
struct ItemPickUp : OfflineBattle {
    SpawnItemOnMap* spawner = nullptr;

    // The spawner lays out by itself during the first frames, so the items exist only after the
    // step. They start inactive and are switched on by hand here, which takes the place of the
    // battle starting. The function returns void because the ASSERT macros require it.
    void LayOut() {
        MakeLand(world, 1, 12, -30);
        GameObject& object = world.CreateObject("SpawnItemOnMap");
        object.AddComponent<NetworkView>();
        spawner = &object.AddComponent<SpawnItemOnMap>();
        Step(world, 0.1f);
        ASSERT_TRUE(spawner->IsLayoutSpawned());
        ASSERT_EQ(spawner->dicItem.size(), 12u);
        for (auto& [id, item] : spawner->dicItem) item->gameObject().SetActive(true);
    }
    // Returns the first match it meets. Common weapons lie on the map twice per type, silver and
    // gold ones once, so for common grades either of the two may come back. A missing item throws,
    // which ends the test with a failure.
    ItemOnMap& Item(ItemType type, CommonSkillLevel level) {
        for (auto& [id, ref] : spawner->dicItem) {
            if (ref->itemType == type && ref->skillLevel == level) return *ref;
        }
        throw std::runtime_error("no such item");
    }
};

TEST_F(ItemPickUp, OnlyStrictlyBetterWeaponsAreTakenAndTakingTakesOneSecond) {
    LayOut();
    // The hero starts at (100, 100), far from the slots at x -30 to 3, so nothing is touched
    // before Place moves it.
    PlayerManager& hero = MakeHero(world, {100, 100}, 1001, false);
    auto& skill = *hero.gameObject().GetComponent<FakeSkill>();
    skill.held[CommonSkillType::shortgun] = CommonSkillLevel::common;

    ItemOnMap& same = Item(ItemType::shortgun, CommonSkillLevel::common);
    Place(hero, Util::toVector2(same.transform().position()));
    // Longer than the one second a take needs, so an item that is still there was refused and not
    // merely unfinished.
    Step(world, 1.5f);
    EXPECT_TRUE(same.gameObject().activeSelf()) << "a grade the hero holds is not taken";
    EXPECT_TRUE(same.objDoNotTake->activeSelf()) << "the local player is shown why";
    EXPECT_TRUE(skill.equipped.empty());

    ItemOnMap& better = Item(ItemType::shortgun, CommonSkillLevel::silver);
    Place(hero, Util::toVector2(better.transform().position()));
    // The take is caught on both sides of the one-second mark: after 0.9 s the item still lies
    // there with some time counted, and after 1.1 s it is gone.
    Step(world, 0.9f);
    EXPECT_FALSE(same.objDoNotTake->activeSelf()) << "walking off hides the refusal";
    EXPECT_TRUE(better.gameObject().activeSelf());
    EXPECT_GT(better.TimeTaking(), 0.0f);
    Step(world, 0.2f);
    EXPECT_FALSE(better.gameObject().activeSelf());
    ASSERT_EQ(skill.equipped.size(), 1u);
    EXPECT_EQ(skill.equipped[0], std::make_pair(CommonSkillType::shortgun, CommonSkillLevel::silver));

    // The human's take marks every shotgun of that grade or lower as discarded.
    EXPECT_TRUE(same.isDiscarded);
    // Gold is above the silver just taken, so it stays wanted, and a long gun is another weapon
    // altogether.
    EXPECT_FALSE(Item(ItemType::shortgun, CommonSkillLevel::gold).isDiscarded);
    EXPECT_FALSE(Item(ItemType::longGun, CommonSkillLevel::common).isDiscarded);
}

TEST_F(ItemPickUp, ABystanderLeavingDoesNotAbortSomebodyElsesPickUp) {
    LayOut();
    ItemOnMap& item = Item(ItemType::boom, CommonSkillLevel::gold);
    const glm::vec2 at = Util::toVector2(item.transform().position());
    PlayerManager& taker = MakeHero(world, at, 1001, false);
    Step(world, 0.3f);
    // View id 1002 also belongs to actor 1, so both heroes are this client's own. The bystander
    // stands 0.3 units away, close enough to touch the same item.
    PlayerManager& bystander = MakeHero(world, at + glm::vec2(0.3f, 0), 1002, false);
    Step(world, 0.2f);
    Place(bystander, {100, 100});
    // The taker has now stood there for 0.3 + 0.2 + 0.7 = 1.2 s, but only 0.7 s have passed since
    // the bystander left. Had the leaving reset the timer, the item would still be active.
    Step(world, 0.7f);
    EXPECT_FALSE(item.gameObject().activeSelf());
    EXPECT_EQ(taker.gameObject().GetComponent<FakeSkill>()->equipped.size(), 1u);
}

TEST_F(ItemPickUp, ADeathAlwaysDropsAHealthPackAndOneOtherItemNearTheBody) {
    LayOut();
    PlayerManager& dier = MakeHero(world, {20, -10}, 1001, false);
    // The dying hero holds a gold long gun and nothing else, so a dropped long gun must be gold,
    // while the other weapons fall back to common.
    spawner->weaponGradeOf = [](PlayerManager&, CommonSkillType type) {
        return type == CommonSkillType::longGun ? CommonSkillLevel::gold : CommonSkillLevel::none;
    };
    int weapons = 0;
    const int deaths = 300;
    for (int n = 0; n < deaths; ++n) {
        // A new seed for each death varies the draws, yet the same sequence comes up on every run.
        Util::SetSeed(world, 1000 + n);
        // Drop ids are derived from the player id, so a new one per death keeps this round's two
        // items apart from those of earlier rounds.
        dier.PlayerId = 1001 + n;
        const std::size_t before = SpawnedItems(world).size();
        spawner->SpawnItemWhenDie(dier);
        Step(world, 0.9f);
        std::vector<ItemOnMap*> fresh;
        for (ItemOnMap* item : SpawnedItems(world)) {
            if (item->itemId == SpawnItemOnMap::DropItemId(dier.PlayerId, 0) ||
                item->itemId == SpawnItemOnMap::DropItemId(dier.PlayerId, 1)) {
                fresh.push_back(item);
            }
        }
        ASSERT_EQ(fresh.size(), 2u) << "death " << n;
        // Exactly two more items than before also means that no third item was dropped and none of
        // the laid-out ones vanished.
        ASSERT_EQ(SpawnedItems(world).size(), before + 2) << "death " << n;
        ItemOnMap* pack = fresh[0]->itemType == ItemType::hp ? fresh[0] : fresh[1];
        ItemOnMap* other = pack == fresh[0] ? fresh[1] : fresh[0];
        ASSERT_EQ(pack->itemType, ItemType::hp);
        ASSERT_NE(other->itemType, ItemType::hp);
        if (other->IsWeapon()) {
            ++weapons;
            EXPECT_EQ(other->skillLevel, other->itemType == ItemType::longGun ? CommonSkillLevel::gold
                                                                              : CommonSkillLevel::common);
        } else {
            EXPECT_EQ(other->itemType, ItemType::mischief);
            EXPECT_EQ(other->skillLevel, CommonSkillLevel::none);
        }
        const glm::vec2 landing = Util::toVector2(other->transform().position());
        EXPECT_LE(glm::distance(landing, glm::vec2(20, -10)), 1.5f + 1e-3f);
        const glm::vec2 packAt = Util::toVector2(pack->transform().position());
        EXPECT_NEAR(std::abs(packAt.x - landing.x), 2.0f, 1e-3f);
        EXPECT_NEAR(std::abs(packAt.y - landing.y), 2.0f, 1e-3f);
        // The pack lies 2 units from the other item on each axis, on the side towards the body in
        // x. If the other item lands at x 21, east of the body at 20, the pack lies at 19; if it
        // lands at 19, the pack lies at 21.
        EXPECT_EQ(packAt.x<landing.x, landing.x> 20);
        // Clears the drops so that they do not pile up round the same spot over 300 deaths.
        for (ItemOnMap* item : fresh) item->Despawn();
    }
    // 51 of 100 draws give a weapon.
    EXPECT_GT(weapons, deaths * 40 / 100);
    EXPECT_LT(weapons, deaths * 62 / 100);
}

TEST_F(ItemPickUp, ItemsStayHiddenUntilTheBattleStartsAndItemsTouchingScenerySwitchOff) {
    // The steps of LayOut are repeated here without its last one, because it would switch the
    // items on before they are checked.
    MakeLand(world, 1, 12, -30);
    GameObject& object = world.CreateObject("SpawnItemOnMap");
    object.AddComponent<NetworkView>();
    spawner = &object.AddComponent<SpawnItemOnMap>();
    Step(world, 0.1f);
    for (auto& [id, item] : spawner->dicItem) EXPECT_FALSE(item->gameObject().activeSelf());

    GameObject& wall = world.CreateObject("Wall");
    wall.tag = TagContant::STATIC_OBJECT;
    wall.transform().SetPosition({100, 0, 100});
    wall.AddComponent<SphereCollider>(2.0f);
    ItemOnMap& item = *spawner->dicItem.begin()->second;
    // The item is moved into the wall while still inactive, so its first active frames already
    // touch the scenery.
    item.transform().SetPosition({100, 0, 100});
    item.gameObject().SetActive(true);
    Step(world, 0.1f);
    EXPECT_FALSE(item.gameObject().activeSelf());
}

}  // namespace
}  // namespace kestrel::test
