/*
 * Checks when queued scene loads and unloads take effect and which objects outlive them. The
 * fixture registers two scenes whose builders each make one object with a journalling component,
 * and notes the name and mode reported by the sceneLoaded callback. A test queues a change, steps
 * the world so that it is carried out, and then looks at the journal, the callback notes or the
 * list of loaded scenes.
 */
#include "Recorder.h"

#include "platform/base/Log.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

class Scenes : public ::testing::Test {
protected:
    void SetUp() override {
        // The returned builder runs later, during a Step, when the parameter reference is long
        // gone, so it captures objectName by value.
        auto builder = [this](const std::string& objectName) {
            return [this, objectName](Scene& scene) {
                scene.CreateObject(objectName).AddComponent<Recorder>(journal, objectName, false);
            };
        };
        world.scenes().RegisterScene("Menu", builder("menuObject"));
        world.scenes().RegisterScene("Map", builder("mapObject"));
        world.scenes().sceneLoaded.Add([this](Scene& scene, LoadSceneMode mode) {
            loads.push_back(scene.name() + (mode == LoadSceneMode::Single ? ":single" : ":additive"));
        });
    }
    std::vector<std::string> SceneNames() const {
        std::vector<std::string> names;
        for (Scene* s : world.scenes().loadedScenes()) names.push_back(s->name());
        return names;
    }

    // Declared before world and so destroyed after it, which keeps the journal alive while the
    // world takes down the components that were given it.
    Journal journal;
    World world;
    std::vector<std::string> loads;
};

TEST_F(Scenes, LoadTakesEffectAtTheEndOfTheFrame) {
    ASSERT_TRUE(world.scenes().LoadScene("Menu"));
    EXPECT_EQ(world.Find("menuObject"), nullptr);
    EXPECT_TRUE(world.scenes().loadPending());
    world.Step(0.02f);
    GameObject* menu = world.Find("menuObject");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(&menu->scene(), &world.scenes().activeScene());
    EXPECT_EQ(world.scenes().activeScene().name(), "Menu");
    // LoadScene was called without a mode, so this also fixes Single as the default.
    EXPECT_EQ(loads, (std::vector<std::string>{"Menu:single"}));
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Menu"}));
    // The builder's objects woke at once and start with the next frame.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"menuObject.Awake", "menuObject.OnEnable"}));
    world.Step(0.02f);
    EXPECT_EQ(journal.Count("menuObject.Start"), 1);
}

TEST_F(Scenes, SingleReplacesEverythingButKeptObjectsAdditiveAdds) {
    world.scenes().LoadScene("Menu");
    world.Step(0.02f);
    GameObject& manager = world.CreateObject("manager");
    manager.AddComponent<Recorder>(journal, "manager", false);
    GameObject& managerChild = world.CreateObject("managerChild");
    managerChild.transform().SetParent(&manager.transform());
    world.scenes().DontDestroyOnLoad(managerChild);  // moves the whole hierarchy
    // The child was handed over, yet its parent is checked: a parent left in the normal scene
    // would go with the next Single load.
    EXPECT_EQ(&manager.scene(), &world.scenes().keptScene());

    world.scenes().LoadScene("Map", LoadSceneMode::Additive);
    world.Step(0.02f);
    // The kept scene holds manager by now but is not listed among the loaded scenes.
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Menu", "Map"}));
    EXPECT_EQ(world.scenes().activeScene().name(), "Menu");
    // Handles instead of pointers, because the objects are destroyed below: a Ref then tests
    // false, where a raw pointer would dangle.
    Ref<GameObject> menuObject = world.Find("menuObject")->ref();
    Ref<GameObject> mapObject = world.Find("mapObject")->ref();

    world.scenes().LoadScene("Menu", LoadSceneMode::Single);
    world.Step(0.02f);
    EXPECT_FALSE(menuObject) << "the old instance of the reloaded scene goes";
    EXPECT_FALSE(mapObject);
    EXPECT_EQ(journal.Count("mapObject.OnDestroy"), 1);
    // The reload builds a second object of the same name, so a count of one means the old instance
    // went and the new one stayed.
    EXPECT_EQ(journal.Count("menuObject.OnDestroy"), 1);
    EXPECT_EQ(journal.Count("manager.OnDestroy"), 0);
    EXPECT_NE(world.Find("menuObject"), nullptr);
    EXPECT_NE(world.Find("manager"), nullptr);
    EXPECT_NE(world.Find("managerChild"), nullptr);
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Menu"}));
    EXPECT_EQ(loads, (std::vector<std::string>{"Menu:single", "Map:additive", "Menu:single"}));
}

TEST_F(Scenes, DestroyedObjectsGoBeforeTheNewSceneIsBuilt) {
    world.scenes().LoadScene("Menu");
    world.Step(0.02f);
    // Drops the lines of the first load, so the positions compared below come from the second Step
    // alone.
    journal.Clear();
    world.scenes().LoadScene("Map");
    world.Step(0.02f);
    EXPECT_LT(journal.IndexOf("menuObject.OnDestroy"), journal.IndexOf("mapObject.Awake"));
}

TEST_F(Scenes, UnknownSceneIsAnErrorAndQueuesNothing) {
    LogCapture capture;
    EXPECT_FALSE(world.scenes().LoadScene("Nowhere"));
    EXPECT_EQ(capture.Count(LogLevel::Error, "Nowhere"), 1u);
    EXPECT_FALSE(world.scenes().loadPending());
}

TEST_F(Scenes, UnloadingAnAdditiveSceneDestroysOnlyItsObjects) {
    world.scenes().LoadScene("Menu");
    // Both loads wait for the same Step and run in call order. The other way round, the Single
    // load would remove Map again and the lookup below would find nothing.
    world.scenes().LoadScene("Map", LoadSceneMode::Additive);
    world.Step(0.02f);
    Scene* map = world.scenes().GetSceneByName("Map");
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(world.scenes().UnloadScene(*map));
    world.Step(0.02f);
    EXPECT_EQ(world.Find("mapObject"), nullptr);
    EXPECT_NE(world.Find("menuObject"), nullptr);
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"Menu"}));
    // The scene for kept objects cannot be unloaded; the call is refused with false.
    EXPECT_FALSE(world.scenes().UnloadScene(world.scenes().keptScene()));
}

}  // namespace
}  // namespace kestrel::test
