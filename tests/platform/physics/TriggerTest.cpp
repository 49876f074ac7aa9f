#include "PhysicsTestKit.h"

#include "platform/base/Log.h"
#include "platform/core/Layers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kestrel::test {
namespace {

// A ball crossing a static trigger zone: enter in the first step it overlaps (seen after the
// step's move), a stay in each later overlapping step, one exit, both sides told, the
// first-enabled collider first.
TEST(Triggers, EnterStayExitAcrossAZone) {
    World world;
    TriggerJournal journal;
    BoxCollider& zone = MakeWall(world, "Zone", {0, 0, 0}, {2, 1, 2});
    zone.SetTrigger(true);
    zone.gameObject().AddComponent<TriggerLog>(journal);
    Rigidbody& ball = MakeBall(world, "Hero", {-5, 0, 0}, 0.5f);
    auto& heroLog = ball.gameObject().AddComponent<TriggerLog>(journal);
    float xAtEnter = 0;
    heroLog.then = [&](const std::string& event, Collider&) {
        if (event == "Enter") xAtEnter = ball.transform().position().x;
    };
    ball.SetVelocity({10, 0, 0});  // 0.2 per step: overlapping from x = -1.4 to 1.4, 15 steps

    StepPhysics(world, 50);

    std::vector<std::string> expected{"Zone.Enter(Hero)", "Hero.Enter(Zone)"};
    for (int i = 0; i < 14; ++i) {
        expected.push_back("Zone.Stay(Hero)");
        expected.push_back("Hero.Stay(Zone)");
    }
    expected.push_back("Zone.Exit(Hero)");
    expected.push_back("Hero.Exit(Zone)");
    EXPECT_EQ(journal.lines, expected);
    EXPECT_NEAR(xAtEnter, -1.4f, 1e-3f);
}

// Messages go only to classes that declare a trigger handler: one inherited from a base, one
// declared privately (which the class check cannot see, so it counts) and the plain log all hear
// them; the component between them, declaring none, is passed over without harm.
class InheritedLog : public TriggerLog {
public:
    using TriggerLog::TriggerLog;
};
class Silent : public Component {};
class PrivateEnter : public Component {
public:
    explicit PrivateEnter(int& enters) : enters_(enters) {}

private:
    void OnTriggerEnter(Collider&) override { ++enters_; }
    int& enters_;
};

TEST(Triggers, HandlersInheritedOrPrivateAreTold) {
    World world;
    TriggerJournal journal;
    BoxCollider& zone = MakeWall(world, "Zone", {0, 0, 0}, {2, 1, 2});
    zone.SetTrigger(true);
    int enters = 0;
    zone.gameObject().AddComponent<Silent>();
    zone.gameObject().AddComponent<PrivateEnter>(enters);
    zone.gameObject().AddComponent<InheritedLog>(journal);
    EXPECT_FALSE(zone.gameObject().GetComponent<Silent>()->takesTriggers());
    MakeBall(world, "Hero", {0, 0, 0}, 0.5f);
    StepPhysics(world, 2);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Zone.Enter(Hero)", "Zone.Stay(Hero)"}));

    // Takers come and go: one added later hears the next step, a destroyed one never again.
    EXPECT_EQ(zone.gameObject().triggerTakers().size(), 2u);
    journal.lines.clear();
    TriggerJournal late;
    zone.gameObject().AddComponent<TriggerLog>(late);
    Destroy(*zone.gameObject().GetComponent<InheritedLog>());
    StepPhysics(world, 2);
    EXPECT_EQ(journal.lines, std::vector<std::string>{});
    EXPECT_EQ(late.lines, (std::vector<std::string>{"Zone.Stay(Hero)", "Zone.Stay(Hero)"}));
    EXPECT_EQ(zone.gameObject().triggerTakers().size(), 2u);
}

// Ways a contact ends early: the exit comes at once (deactivate, disable) or at the end of
// the frame (destroy), exactly once, and never to components being destroyed.
TEST(Triggers, ExitWhenAColliderLeavesByCode) {
    struct Case {
        const char* name;
        std::function<void(World&, Rigidbody& ball)> act;
        bool ballToldToo;
        bool atOnce;
    };
    const std::vector<Case> cases{
        {"deactivate the ball", [](World&, Rigidbody& b) { b.gameObject().SetActive(false); }, true, true},
        {"disable the ball's collider",
         [](World&, Rigidbody& b) { b.gameObject().GetComponent<Collider>()->SetEnabled(false); }, true,
         true},
        {"destroy the ball", [](World& w, Rigidbody& b) { w.Destroy(b.gameObject()); }, false, false},
        {"destroy the ball's collider",
         [](World& w, Rigidbody& b) { w.Destroy(*b.gameObject().GetComponent<Collider>()); }, true, false},
        {"deactivate the ball's parent",
         [](World& w, Rigidbody& b) {
             GameObject& parent = w.CreateObject("Parent");
             b.transform().SetParent(&parent.transform());
             parent.SetActive(false);
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        TriggerJournal journal;
        BoxCollider& zone = MakeWall(world, "Zone", {0, 0, 0}, {2, 1, 2});
        zone.SetTrigger(true);
        zone.gameObject().AddComponent<TriggerLog>(journal);
        Rigidbody& ball = MakeBall(world, "Hero", {0, 0, 0}, 0.5f);
        ball.gameObject().AddComponent<TriggerLog>(journal);
        StepPhysics(world, 3);
        ASSERT_EQ(journal.Count("Zone.Enter(Hero)"), 1);
        journal.lines.clear();

        c.act(world, ball);
        EXPECT_EQ(journal.Count("Zone.Exit(Hero)"), c.atOnce ? 1 : 0);
        StepPhysics(world, 3);

        EXPECT_EQ(journal.Count("Zone.Exit(Hero)"), 1);
        EXPECT_EQ(journal.Count("Hero.Exit(Zone)"), c.ballToldToo ? 1 : 0);
        EXPECT_EQ(journal.Count("Zone.Stay(Hero)"), 0);
        EXPECT_EQ(journal.Count("Zone.Enter(Hero)"), 0);
        EXPECT_EQ(world.GetSystem<PhysicsWorld>()->triggerPairCount(), 0u);
    }
}

TEST(Triggers, ReactivatedColliderEntersAgain) {
    World world;
    TriggerJournal journal;
    BoxCollider& zone = MakeWall(world, "Zone", {0, 0, 0}, {2, 1, 2});
    zone.SetTrigger(true);
    zone.gameObject().AddComponent<TriggerLog>(journal);
    Rigidbody& ball = MakeBall(world, "Hero", {0, 0, 0}, 0.5f);
    StepPhysics(world, 2);
    ball.gameObject().SetActive(false);
    StepPhysics(world, 2);
    ball.gameObject().SetActive(true);
    StepPhysics(world, 2);
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"Zone.Enter(Hero)", "Zone.Stay(Hero)", "Zone.Exit(Hero)",
                                        "Zone.Enter(Hero)", "Zone.Stay(Hero)"}));
}

// Which overlapping pairs report: a trigger on one side and a Rigidbody on at least one side,
// not both on one body, and layers that collide.
TEST(Triggers, WhichPairsReport) {
    enum Body { Static, Dynamic, Kinematic };
    struct Side {
        Body body;
        bool trigger;
        int layer = Layers::Default;
    };
    struct Case {
        const char* name;
        Side a, b;
        bool reports;
        bool ignorePlayerVsHouse = false;
    };
    const std::vector<Case> cases{
        {"kinematic trigger meets a static wall", {Kinematic, true}, {Static, false}, true},
        {"static trigger meets a dynamic body", {Static, true}, {Dynamic, false}, true},
        {"static trigger meets a kinematic body", {Static, true}, {Kinematic, false}, true},
        {"kinematic triggers meet each other", {Kinematic, true}, {Kinematic, true}, true},
        {"static trigger meets a static wall", {Static, true}, {Static, false}, false},
        {"two solid bodies are not triggers", {Dynamic, false}, {Static, false}, false},
        {"trigger on an ignored layer pair",
         {Kinematic, true, Layers::Player},
         {Static, false, Layers::House},
         false,
         true},
        {"trigger on another layer pair",
         {Kinematic, true, Layers::Player},
         {Static, false, Layers::StaticObject},
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        TriggerJournal journal;
        if (c.ignorePlayerVsHouse)
            PhysicsWorld::Of(world).IgnoreLayerCollision(Layers::Player, Layers::House);
        auto make = [&](const char* name, const Side& side, glm::vec3 at) {
            GameObject& o = MakeObject(world, name, at, side.layer);
            o.AddComponent<BoxCollider>(glm::vec3(1)).SetTrigger(side.trigger);
            if (side.body != Static) o.AddComponent<Rigidbody>().SetKinematic(side.body == Kinematic);
            o.AddComponent<TriggerLog>(journal);
        };
        make("A", c.a, {0, 0, 0});
        make("B", c.b, {0.5f, 0, 0.5f});
        StepPhysics(world, 2);
        EXPECT_EQ(journal.Count("A.Enter(B)"), c.reports ? 1 : 0);
        EXPECT_EQ(journal.Count("B.Enter(A)"), c.reports ? 1 : 0);
        EXPECT_EQ(journal.Count("A.Stay(B)"), c.reports ? 1 : 0);
    }
}

// A character's sensor on a child object shares the character's body: it never reports the
// character's own collider, but reports others, and only to the sensor's object.
TEST(Triggers, ChildSensorOfABodyIgnoresItsOwnBody) {
    World world;
    TriggerJournal journal;
    Rigidbody& hero = MakeBall(world, "Hero", {0, 0, 0}, 0.5f);
    hero.gameObject().AddComponent<TriggerLog>(journal);
    GameObject& sensor = world.CreateObject("Sensor");
    sensor.transform().SetParent(&hero.transform(), false);
    sensor.AddComponent<SphereCollider>(2.0f).SetTrigger(true);
    sensor.AddComponent<TriggerLog>(journal);
    MakeWall(world, "Bush", {1.5f, 0, 0}, {1, 1, 1}).SetTrigger(true);
    StepPhysics(world, 1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Sensor.Enter(Bush)"}));
    EXPECT_EQ(sensor.GetComponent<Collider>()->attachedRigidbody(), &hero);
}

// Callbacks that end the pair they are told about: the other side hears nothing more.
TEST(Triggers, CallbackEndingThePairStopsTheRest) {
    struct Case {
        const char* name;
        std::function<void(World&, GameObject&)> end;
    };
    const std::vector<Case> cases{
        {"deactivate", [](World&, GameObject& o) { o.SetActive(false); }},
        {"destroy", [](World& w, GameObject& o) { w.Destroy(o); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        TriggerJournal journal;
        BoxCollider& zone = MakeWall(world, "Zone", {0, 0, 0}, {2, 1, 2});
        zone.SetTrigger(true);
        auto& zoneLog = zone.gameObject().AddComponent<TriggerLog>(journal);
        Rigidbody& ball = MakeBall(world, "Hero", {0, 0, 0}, 0.5f);
        ball.gameObject().AddComponent<TriggerLog>(journal);
        zoneLog.then = [&](const std::string& event, Collider& other) {
            if (event == "Enter") c.end(world, other.gameObject());
        };
        StepPhysics(world, 3);
        EXPECT_EQ(journal.lines, (std::vector<std::string>{"Zone.Enter(Hero)", "Zone.Exit(Hero)"}));
    }
}

class Thrower : public Component {
public:
    void OnTriggerEnter(Collider&) override { throw std::runtime_error("boom"); }
};

TEST(Triggers, ThrowingHandlerIsLoggedAndOthersStillHear) {
    World world;
    TriggerJournal journal;
    LogCapture capture;
    BoxCollider& zone = MakeWall(world, "Zone", {0, 0, 0}, {2, 1, 2});
    zone.SetTrigger(true);
    zone.gameObject().AddComponent<Thrower>();
    zone.gameObject().AddComponent<TriggerLog>(journal);
    MakeBall(world, "Hero", {0, 0, 0}, 0.5f).gameObject().AddComponent<TriggerLog>(journal);
    StepPhysics(world, 1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Zone.Enter(Hero)", "Hero.Enter(Zone)"}));
    EXPECT_TRUE(capture.Contains("[ex] boom"));
}

// Changing a collider's trigger flag or layer takes effect at the next step.
TEST(Triggers, FlagAndLayerChangesEndThePair) {
    struct Case {
        const char* name;
        std::function<void(PhysicsWorld&, BoxCollider& zone)> change;
    };
    const std::vector<Case> cases{
        {"zone made solid", [](PhysicsWorld&, BoxCollider& z) { z.SetTrigger(false); }},
        {"zone moved to an ignored layer",
         [](PhysicsWorld& p, BoxCollider& z) {
             p.IgnoreLayerCollision(Layers::ItemOnMap, Layers::Player);
             z.gameObject().layer = Layers::ItemOnMap;
         }},
        {"zone moved away",
         [](PhysicsWorld&, BoxCollider& z) {
             z.transform().SetPosition({10, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        TriggerJournal journal;
        BoxCollider& zone = MakeWall(world, "Zone", {0, 0, 0}, {2, 1, 2});
        zone.SetTrigger(true);
        zone.gameObject().AddComponent<TriggerLog>(journal);
        Rigidbody& ball = MakeBall(world, "Hero", {0, 0, 0}, 0.5f, false, false, Layers::Player);
        ball.SetKinematic(true);  // a solid zone must not push it away
        StepPhysics(world, 1);
        c.change(PhysicsWorld::Of(world), zone);
        StepPhysics(world, 2);
        EXPECT_EQ(journal.lines, (std::vector<std::string>{"Zone.Enter(Hero)", "Zone.Exit(Hero)"}));
    }
}

}  // namespace
}  // namespace kestrel::test

namespace kestrel::test {
namespace {

// A static zone rebuilt at every step (it shrinks) over scenery that lies between it and the
// bodies in the sweep order: the bodies inside are told at each step, scenery never, and a body
// the zone shrinks past leaves it once.
TEST(Triggers, ShrinkingZoneOverSceneryKeepsItsBodies) {
    World world;
    TriggerJournal journal;
    GameObject& zone = MakeObject(world, "Zone", {0, 0, 0});
    auto& circle = zone.AddComponent<SphereCollider>(10.0f);
    circle.SetTrigger(true);
    zone.AddComponent<TriggerLog>(journal);
    for (int i = 0; i < 6; ++i)
        MakeWall(world, "Wall" + std::to_string(i), {-8.0f + 2.5f * i, 0, 1}, {1, 1, 1});
    MakeBall(world, "Near", {1, 0, 0}, 0.5f, true);
    MakeBall(world, "Far", {8, 0, 0}, 0.5f, true);

    float radius = 10.0f;
    int farStays = 0, farExits = 0;
    for (int step = 0; step < 40; ++step) {
        radius -= 0.2f;  // 9.8 down to 2
        circle.SetRadius(radius);
        journal.lines.clear();
        StepPhysics(world);
        for (const std::string& line : journal.lines) {
            EXPECT_EQ(line.find("Wall"), std::string::npos) << line;
        }
        EXPECT_EQ(journal.Count("Zone.Stay(Near)") + journal.Count("Zone.Enter(Near)"), 1) << "step " << step;
        farStays += journal.Count("Zone.Stay(Far)");
        farExits += journal.Count("Zone.Exit(Far)");
        if (radius < 7.4f) {
            EXPECT_EQ(journal.Count("Zone.Stay(Far)"), 0) << "step " << step;
        }
    }
    EXPECT_GT(farStays, 5);
    EXPECT_EQ(farExits, 1);
    EXPECT_EQ(PhysicsWorld::Of(world).triggerPairCount(), 1u);
}

}  // namespace
}  // namespace kestrel::test
