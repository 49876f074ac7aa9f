#pragma once
// A battle screen in a headless world: the built UI and cameras, an offline room and the local
// player's hero with recording stand-ins for its weapons, private skill and auto-target.
#include "tests/character/CharacterFixture.h"

#include "character/IPlayerAutoTarget.h"
#include "character/IPlayerSkill.h"
#include "combat/IPrivateSkillBase.h"
#include "data/AllCommonSkills.h"
#include "platform/realtime/RealtimeSystem.h"
#include "platform/ui/UISystem.h"
#include "presentation/BattleUIBuilder.h"
#include "presentation/UIControlMgr.h"
#include "presentation/UIHealthMgr.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace kestrel::test {

// Stores each shot in the order it arrives instead of firing it. The lists are not emptied between
// shots, so a test that counts again has to clear them itself.
struct RecordingSkill : Component, IPlayerSkill {
    std::vector<std::pair<CommonSkillType, glm::vec2>> weaponShots;
    std::vector<glm::vec2> skillShots;
    void SetActiveSkill(CommonSkillType, CommonSkillLevel) override {}
    void OnActivePrivateSkill(glm::vec2 direction) override { skillShots.push_back(direction); }
    void OnActiveCommonSkill(CommonSkillType type, glm::vec2 direction) override {
        weaponShots.emplace_back(type, direction);
    }
    bool CheckSkillTake(CommonSkillType, CommonSkillLevel) const override { return true; }
    void DestroyBullet(std::int16_t) override {}
    bool IsUseDirectInput() const override { return true; }
    float GetCooldown() const override { return 4; }
};

// Answers with fixed values and does nothing when used. Its shape is a straight line of length 6,
// so radius and spread are zero.
struct StubPrivateSkill : Component, IPrivateSkillBase {
    void OnInitiate(PlayerManager&) override {}
    void SetActive(CommonSkillLevel) override {}
    void ActiveSkill(glm::vec2) override {}
    void CancleSkill() override {}
    float GetCooldown() const override { return 4; }
    bool IsUseDirectInput() const override { return true; }
    Sprite GetSkillIcon() const override { return {"skill/dash"}; }
    void GetPrivateSkillStats(UIRangeType& type, float& range, float& radius, float& spread) const override {
        type = UIRangeType::direct;
        range = 6;
        radius = 0;
        spread = 0;
    }
};

// Tests write the target directly. Left empty, it means that there is nothing to aim at.
struct StubAutoTarget : Component, IPlayerAutoTarget {
    std::optional<glm::vec3> target;
    std::optional<glm::vec3> TargetPosition() const override { return target; }
};

// These feed both the weapon records below and the expected values in the tests, so a change here
// moves both sides together.
inline constexpr float kBombRange = 10;
inline constexpr float kBombCooldown = 2;
inline constexpr float kGunCooldown = 1;

// Weapon records of every hero: bomb (range 10, radius 2), long gun (range 12), shotgun (range 6, 40
// degrees).
inline std::shared_ptr<AllCommonSkills> TestWeapons() {
    auto all = std::make_shared<AllCommonSkills>();
    // One record for each hero type from 1 to 8, so a test may build any of them and still find
    // its weapons.
    for (int h = 1; h <= 8; ++h) {
        auto config = std::make_shared<CommonSkillConfig>();
        config->heroType = static_cast<HeroType>(h);
        config->bombSkill->skillType = CommonSkillType::bomb;
        config->bombSkill->range = kBombRange;
        config->bombSkill->cooldown = kBombCooldown;
        config->bombSkill->radius = 2;
        config->longGunSkill->skillType = CommonSkillType::longGun;
        config->longGunSkill->range = 12;
        config->longGunSkill->cooldown = kGunCooldown;
        config->shortSkillGun->skillType = CommonSkillType::shortgun;
        config->shortSkillGun->range = 6;
        config->shortSkillGun->cooldown = kGunCooldown;
        config->shortSkillGun->spreadAngle = 40;
        all->allCommonSkillConfigs.push_back(config);
    }
    return all;
}

class BattleScreen : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareWorld(world);
        EnterOfflineRoom(world);
        // The weapons have to be in place before a hero is built. The GameDataMgr must already
        // exist, because the result of the search is used unchecked.
        world.FindObjectOfType<GameDataMgr>()->commonSkills.Set(TestWeapons());
        ui = BattleUIBuilder::Build(world);
    }

    // The local player's hero, initiated, with its controls bound and shown.
    PlayerManager& LocalHero(std::int32_t health = -1) {
        PlayerManager& hero = BuildHero(world, HeroType::Tom);
        skill = &hero.gameObject().AddComponent<RecordingSkill>();
        hero.gameObject().AddComponent<StubPrivateSkill>();
        autoTarget = &hero.gameObject().AddComponent<StubAutoTarget>();
        hero.OnInitiate(RealtimeSystem::Of(world).client().AllocateViewId(), health);
        ui.healthMgr->InstantiateHealth(hero);
        ui.controls->OnInitiate(hero);
        // Until this call the controls refuse input, so a test that needs the closed state cannot
        // use LocalHero.
        ui.controls->OnStartGameHandle(false);
        Frames(1);
        return hero;
    }

    void Frames(int n) {
        for (; n > 0; --n) world.Step(0.02f);
    }
    // Rounds to the nearest whole frame: 0.5 s is 25 frames. The added 0.5 stops a quotient such
    // as 14.999 from losing a frame.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds / 0.02f + 0.5f)); }
    UISystem& Ui() { return UISystem::Of(world); }

    World world;
    BattleUI ui;
    // Both stay null until LocalHero runs. The components belong to the hero's object, and these
    // pointers only refer to them.
    RecordingSkill* skill = nullptr;
    StubAutoTarget* autoTarget = nullptr;
};

}  // namespace kestrel::test
