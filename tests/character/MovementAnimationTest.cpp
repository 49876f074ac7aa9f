/*
 * Checks how a hero walks, turns, attacks and freezes, and how its template is loaded, built and
 * rejected. The walking class and the trigger names are called without a world, while the
 * HeroInWorld tests step an offline world in frames of 0.02 s, so a frame count times 0.02 gives
 * the seconds behind each expectation. Orders go in through PlayerManager and PlayerAnimation, and
 * results are read from the position, the facing and the animator's layers. The last test loads
 * templates from a temporary folder with one broken value at a time.
 */
#include "CharacterFixture.h"

#include "character/CharacterTransformMonitor.h"
#include "character/PlayerAnimation.h"
#include "character/PlayerMoverment.h"
#include "character/SynchAnimationView.h"
#include "foundation/ContentError.h"
#include "foundation/TemplateRegistry.h"
#include "platform/anim/Animator.h"
#include "platform/base/Log.h"
#include "platform/physics/BoxCollider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace kestrel::test {
namespace {

// Positive degrees turn to the left: (0, 1) turned by 60 is about (-0.87, 0.5).
glm::vec2 Rotated(glm::vec2 v, float degrees) {
    float r = glm::radians(degrees);
    return {v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r)};
}

TEST(WalkingClass, AnglesFromTheFacingPickForwardSidewaysOrBackward) {
    struct Case {
        float degrees;  // walking direction turned from the facing
        glm::vec2 expected;
    };
    // The expected class is in the hero's own frame, x to its right and y ahead. 45 still counts
    // as forward and 60 as sideways, 120 as sideways and 160 as backward, so the borders lie
    // between these pairs.
    const Case cases[] = {
        {0, {0, 1}},     {45, {0, 1}},   {-45, {0, 1}},   {60, {-1, 0}}, {-60, {1, 0}},
        {120, {-1, 0}},  {160, {0, -1}}, {-160, {0, -1}}, {180, {0, -1}},
    };
    // Several facings, one of them oblique, show that the class depends on the angle between the
    // two vectors and not on the world's axes.
    for (glm::vec2 facing : {glm::vec2(0, 1), glm::vec2(1, 0), glm::normalize(glm::vec2(-1, -2))}) {
        for (const Case& c : cases) {
            glm::vec2 walk = Rotated(facing, c.degrees) * 3.0f;  // length does not matter
            EXPECT_EQ(PlayerAnimation::WalkingClass(walk, facing), c.expected) << c.degrees;
        }
    }
    // Standing still has no direction to compare, so it gets a class of its own instead of an
    // angle taken from a zero vector.
    EXPECT_EQ(PlayerAnimation::WalkingClass({0, 0}, {0, 1}), glm::vec2(0, 0));
}

// Gives each test a new world, with settings and hero data prepared before the room is entered;
// Hero needs the room, since its view id comes from the joined client. The id is in that client's
// range, so the hero is owned here and obeys.
class HeroInWorld : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareWorld(world);
        EnterOfflineRoom(world);
    }
    PlayerManager& Hero(glm::vec3 at = glm::vec3(0.0f)) {
        PlayerManager& hero = BuildHero(world, HeroType::Tom, at);
        hero.OnInitiate(RealtimeSystem::Of(world).client().AllocateViewId(), -1);
        return hero;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(0.02f);
    }
    World world;
};

TEST_F(HeroInWorld, WalksAtItsSpeedTurnsUnlessLockedAndIsStoppedByScenery) {
    PlayerManager& hero = Hero({0, 0, 0});
    hero.UpdateMoverment({1, 0});
    // 50 frames are one second, so the distance walked equals the speed; the 25 frames further
    // down are half a second and give half of it.
    Frames(50);
    EXPECT_NEAR(hero.GetPosition().x, kHeroSpeed, 0.15f);
    EXPECT_NEAR(hero.GetForward2D().x, 1.0f, 0.01f);  // turned to the walking direction

    hero.SetLockRotation(true);
    glm::vec2 facing = hero.GetForward2D();
    hero.UpdateMoverment({0, 1});
    Frames(25);
    EXPECT_NEAR(hero.GetPosition().z, kHeroSpeed / 2, 0.15f);
    EXPECT_NEAR(glm::distance(hero.GetForward2D(), facing), 0.0f, 1e-4f);
    hero.SetLockRotation(false);

    GameObject& wall = world.CreateObject("wall");
    wall.tag = "StaticObject";
    wall.transform().SetPosition({hero.GetPosition().x + 3, 0, hero.GetPosition().z});
    // The box is 1 thick along x, so its face is 3 - 0.5 = 2.5 units ahead, and 20 deep along z,
    // so the hero cannot walk round it.
    wall.AddComponent<BoxCollider>(glm::vec3(1, 2, 20));
    hero.UpdateMoverment({1, 0});
    Frames(100);
    // Stopped by the wall's face (half a unit before its centre) minus the hero's radius.
    float face = wall.transform().position().x - 0.5f - Templates().Find(HeroType::Tom)->collider.radius;
    EXPECT_LT(hero.GetPosition().x, face + 0.01f);
    // The lower bound shows that the hero really reached the wall in these 2 s and did not stop
    // early.
    EXPECT_GT(hero.GetPosition().x, face - 0.05f);

    hero.UpdateMoverment({0, 0});
    // Read before the next frame, so any gliding on after the stop order would show.
    glm::vec3 still = hero.GetPosition();
    Frames(10);
    EXPECT_NEAR(glm::distance(hero.GetPosition(), still), 0.0f, 1e-4f);
}

TEST_F(HeroInWorld, AttacksFireAtTheirMomentAndEndWithTheirAnimation) {
    PlayerManager& hero = Hero();
    PlayerAnimation& animation = *hero.AnimationMgr();
    Animator& animator = *hero.TransBody().gameObject().GetComponent<Animator>();
    int ended = 0;
    hero.OnCurrentSkillEnd.Add([&] { ++ended; });
    float delay = Templates().Find(HeroType::Tom)->attacks[1].timeDelay;  // bomb
    ASSERT_EQ(Templates().Find(HeroType::Tom)->attacks[1].skillType, CommonSkillType::bomb);

    float firedAt = -1;
    float start = world.time().time;
    // Locked by hand here; the end of the attack has to release it, as the last check of this part
    // expects.
    hero.SetLockRotation(true);
    animation.OnUseSkill(CommonSkillType::bomb, [&] { firedAt = world.time().time - start; });
    EXPECT_EQ(animation.currBTSkillUsing, "BT_Attack_Bomb");
    Frames(5);
    EXPECT_TRUE(animation.IsUsingSkill());
    EXPECT_EQ(animator.GetCurrentStateName(PlayerAnimation::SKILL_LAYER), "BT_Attack_Bomb");
    // Now 20 frames or 0.4 s in: the callback has fired, but the attack state of 0.7 s still runs,
    // so firing and ending are separate events. The next 40 frames reach 1.2 s, past its end.
    Frames(15);
    EXPECT_NEAR(firedAt, delay, 0.03f);
    EXPECT_EQ(ended, 0);
    Frames(40);  // the attack state is 0.7 s long
    EXPECT_FALSE(animation.IsUsingSkill());
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(hero.LockRotation());

    // Cancelled mid-way: ends at once, the skill layer goes back to rest.
    animation.OnUseSkill(CommonSkillType::longGun, {});
    Frames(5);
    ASSERT_TRUE(animation.IsUsingSkill());
    // The end is reported inside this call, before any frame; the animator needs the frames below
    // to get back to rest.
    animation.OnCancleSkillAnimation();
    EXPECT_EQ(ended, 2);
    Frames(2);
    EXPECT_EQ(animator.GetCurrentStateName(PlayerAnimation::SKILL_LAYER), "Empty");
}

TEST_F(HeroInWorld, AnAttackWithoutSettingsStillFiresAfterAFifthOfASecond) {
    PlayerManager& hero = Hero();
    PlayerAnimation& animation = *hero.AnimationMgr();
    // Removes this attack's settings, so its delay cannot be looked up: the use logs an error and
    // falls back to 0.2 s.
    animation.dicAttackAnim.erase(CommonSkillType::shortgun);
    LogCapture log;
    int fired = 0;
    animation.OnUseSkill(CommonSkillType::shortgun, [&] { ++fired; });
    EXPECT_EQ(log.Count(LogLevel::Error, "shortgun"), 1u);
    // 9 frames are 0.18 s and 11 are 0.22 s. Checking on both sides of 0.2 s avoids the tenth
    // frame, where rounding of the summed time could decide either way.
    Frames(9);
    EXPECT_EQ(fired, 0);
    Frames(2);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(animation.lastSkillActived, CommonSkillType::shortgun);
}

TEST_F(HeroInWorld, AStunnedHeroFreezesInItsPoseAndResumes) {
    PlayerManager& hero = Hero();
    PlayerAnimation& animation = *hero.AnimationMgr();
    Animator& animator = *hero.TransBody().gameObject().GetComponent<Animator>();
    animation.OnUseSkill(CommonSkillType::bomb, {});
    Frames(10);
    animation.Stuned();
    float frozen = animator.GetNormalizedTime(PlayerAnimation::SKILL_LAYER);
    // Without the stun, 10 + 30 frames or 0.8 s would have carried the 0.7 s attack past its end;
    // the time must be exactly unchanged, not just close.
    Frames(30);
    EXPECT_EQ(animator.GetNormalizedTime(PlayerAnimation::SKILL_LAYER), frozen);
    // Undoes the stun; the attack goes on from the frozen moment and does not start over.
    animation.SetDisable(false);
    Frames(5);
    EXPECT_GT(animator.GetNormalizedTime(PlayerAnimation::SKILL_LAYER), frozen);
}

TEST_F(HeroInWorld, WalkingSetsTheBlendParametersOnTheOwner) {
    PlayerManager& hero = Hero();
    Animator& animator = *hero.TransBody().gameObject().GetComponent<Animator>();
    hero.SetLockRotation(true);
    glm::vec2 facing = hero.GetForward2D();
    hero.UpdateMoverment(Rotated(facing, -90));  // to the right of the facing
    // Half a second, because speed_move approaches its value over several frames while the
    // velocity class is set outright.
    Frames(25);
    EXPECT_NEAR(animator.GetFloat("speed_move"), 1.0f, 0.01f);
    EXPECT_EQ(animator.GetFloat("Velocity_X"), 1.0f);
    EXPECT_EQ(animator.GetFloat("Velocity_Y"), 0.0f);
    EXPECT_EQ(animator.GetCurrentStateName(0), "Walk");
    hero.UpdateMoverment({0, 0});
    Frames(25);
    EXPECT_NEAR(animator.GetFloat("speed_move"), 0.0f, 0.01f);
    EXPECT_EQ(animator.GetFloat("Velocity_X"), 1.0f);  // the last class stays
    EXPECT_EQ(animator.GetCurrentStateName(0), "Idle");
}

TEST(SynchAnimationView, TriggerTablesKeepTheirOwnOrder) {
    // The stream carries the position in these tables, so the order is a contract between clients:
    // moving an entry would make 1 play something other than the bomb stance on the other side.
    const char* moves[] = {"state_default_skill", "state_bomb", "state_shortgun", "state_longGun", ""};
    const char* attacks[] = {"attack_default_skill", "attack_bomb", "attack_shortgun", "attack_longGun", ""};
    for (int id = 0; id < 5; ++id) {
        EXPECT_EQ(SynchAnimationView::GetTriggerMoveParam(id), moves[id]);
        EXPECT_EQ(SynchAnimationView::GetTriggerAttackParam(id), attacks[id]);
    }
    EXPECT_EQ(SynchAnimationView::GetTriggerMoveParam(-1), "");
    EXPECT_EQ(PlayerAnimation::GetStateParameter(CommonSkillType::longGun), "state_longGun");
    EXPECT_EQ(PlayerAnimation::GetSkillParameter(CommonSkillType::default_skill), "attack_default_skill");
}

TEST(HeroTemplates, ContentHasEveryHeroWithAllAttacksAndRegistersTheirBuilders) {
    const HeroTemplateConfigs& configs = Templates();
    ASSERT_EQ(configs.heroes.size(), 8u);
    // dic below holds plain pointers and owns no template, so the table is kept in scope while
    // they are read.
    auto table = configs.RegisterTemplates();
    std::map<TemplateType, const Template*> dic;
    table->Initiate(dic);
    for (int h = 1; h <= 8; ++h) {
        auto hero = static_cast<HeroType>(h);
        const HeroTemplateConfig* config = configs.Find(hero);
        ASSERT_NE(config, nullptr) << h;
        EXPECT_EQ(config->attacks.size(), 4u) << h;
        // A hero's template type is 1000 plus its hero number, so hero 3 is looked up as 1003.
        ASSERT_TRUE(dic.count(static_cast<TemplateType>(1000 + h))) << h;
        EXPECT_EQ(dic[static_cast<TemplateType>(1000 + h)]->name, "Hero_" + ToString(hero));
    }
}

TEST_F(HeroInWorld, ATemplateBuiltOnAnActiveObjectMakesTheSameHero) {
    // The spawner builds on a fresh, active object and places it afterwards.
    auto table = Templates().RegisterTemplates();
    std::map<TemplateType, const Template*> dic;
    table->Initiate(dic);
    GameObject& object = world.CreateObject("spawned");
    // at throws for an unregistered type, where operator[] would add a null pointer and call
    // through it.
    dic.at(TemplateType::Chihiron)->build(object);
    // The position has to be set before BattleInitiate, which takes the network position and the
    // first facing from it. From (3, 4) the centre lies along (-3, -4) / 5 = (-0.6, -0.8).
    object.transform().SetPosition({3, 0, 4});
    auto* character = object.GetComponent<IBattleCharacter>();
    ASSERT_NE(character, nullptr);
    ASSERT_TRUE(character->BattleInitiate(RealtimeSystem::Of(world).client().AllocateViewId()));
    auto& hero = *object.GetComponent<PlayerManager>();
    EXPECT_EQ(hero.PlayerComponentCount(), 6u);
    EXPECT_EQ(character->BattleHero(), HeroType::Chihiron);
    EXPECT_EQ(hero.GetPlayerComponent<CharacterTransformMonitor>()->networkPosition, glm::vec3(3, 0, 4));
    // Facing the map's centre.
    EXPECT_NEAR(glm::distance(hero.GetForward2D(), glm::vec2(-0.6f, -0.8f)), 0.0f, 1e-4f);
}

TEST(HeroTemplates, ABadFileIsNamedWithItsField) {
    // The process id in the name keeps test runs at the same time from writing into each other's
    // folder.
    auto dir = std::filesystem::temp_directory_path() / ("kestrel_hero_templates_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "animators");
    std::filesystem::copy_file(ContentFiles::ResolveDir() / "animators/hero.json", dir / "animators/hero.json",
                               std::filesystem::copy_options::overwrite_existing);
    nlohmann::json doc = ContentFiles::ReadJson(ContentFiles::ResolveDir(), HeroTemplateConfigs::kFile);
    struct Case {
        const char* pointer;
        nlohmann::json value;
        const char* field;
    };
    // Each case breaks one value of an otherwise valid file: a zero radius, an unknown blend tree,
    // a negative delay, a second Tom and text for a number. The reported field must include the
    // array index, so the faulty entry can be found.
    const Case cases[] = {
        {"/heroes/2/collider/radius", 0, "heroes[2].collider.radius"},
        {"/heroes/1/attacks/3/blendTree", "BT_Dance", "heroes[1].attacks[3].blendTree"},
        {"/heroes/0/attacks/0/timeDelay", -1, "heroes[0].attacks[0].timeDelay"},
        {"/heroes/4/heroType", "Tom", "heroes[4].heroType"},
        {"/heroes/5/mass", "heavy", "heroes[5].mass"},
    };
    for (const Case& c : cases) {
        // A new copy for each case, so an earlier fault cannot be the one reported.
        nlohmann::json bad = doc;
        bad[nlohmann::json::json_pointer(c.pointer)] = c.value;
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before Load reads it.
        std::ofstream(dir / HeroTemplateConfigs::kFile) << bad.dump();
        try {
            HeroTemplateConfigs::Load(dir);
            ADD_FAILURE() << c.pointer << " was accepted";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), HeroTemplateConfigs::kFile) << c.pointer;
            EXPECT_EQ(e.field(), c.field) << e.what();
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kestrel::test
