/*
 * Holds no progress of its own: each getter reads the world's SettingsStore again, so a write
 * shows in the next read. Each setter writes its key and calls Save before it returns. SaveStep
 * does more than store, as it also passes the step to analytics and raises TutorialSteps::saved
 * for whoever listens in that world.
 */
#include "tutorial/TutorialUtils.h"

#include "foundation/TutorialContant.h"
#include "platform/base/Log.h"
#include "platform/base/SettingsStore.h"
#include "platform/core/World.h"
#include "services/AnalyticsManager.h"

namespace kestrel {

namespace {
SettingsStore& Store(World& world) {
    return world.GetOrAddService<SettingsStore>();
}
}  // namespace

int TutorialUtils::GetTutorialStep(World& world) {
    return Store(world).GetInt(TutorialContant::PREF_TUTORIAL_STEP, 0);
}

bool TutorialUtils::IsPassTutorial(World& world) {
    return TutorialContant::IsPassed(GetTutorialStep(world));
}

bool TutorialUtils::IsFinished(World& world) {
    return TutorialContant::IsFinished(GetTutorialStep(world));
}

// The step is stored before the event is raised, so a listener that calls GetTutorialStep already
// reads the new one. The old step is not compared: saving a lower or equal step overwrites it and
// raises the event again.
void TutorialUtils::SaveStep(World& world, int step) {
    Log::Info("Save_Tutorial_Step:{0}", step);
    SettingsStore& store = Store(world);
    store.SetInt(TutorialContant::PREF_TUTORIAL_STEP, step);
    store.Save();
    // Analytics is optional; without it the step is still stored and announced.
    if (auto* analytics = world.FindObjectOfType<AnalyticsManager>(true))
        analytics->LogEventTutorialCompleteByStep(step);
    world.GetOrAddService<TutorialSteps>().saved.Invoke(step);
}

HeroType TutorialUtils::GetHeroTutorial(World& world) {
    const int hero = Store(world).GetInt(TutorialContant::PREF_HERO_TUTORIAL, 1);
    // A missing key reads as 1. A stored number outside 1 to 8, such as 0 or 9, gives Tom instead
    // of being cast to a hero type.
    return hero >= 1 && hero <= 8 ? static_cast<HeroType>(hero) : HeroType::Tom;
}

void TutorialUtils::SaveHeroTutorial(World& world, HeroType hero) {
    SettingsStore& store = Store(world);
    store.SetInt(TutorialContant::PREF_HERO_TUTORIAL, static_cast<int>(hero));
    store.Save();
}

std::string TutorialUtils::GetTutorialName(World& world) {
    return Store(world).GetString(TutorialContant::PREF_DISPLAY_NAME, DEFAULT_NAME);
}

void TutorialUtils::SetTutorialName(World& world, const std::string& name) {
    SettingsStore& store = Store(world);
    store.SetString(TutorialContant::PREF_DISPLAY_NAME, name);
    store.Save();
}

bool TutorialUtils::HasTutorialName(World& world) {
    // Tests the key and not the text, because GetTutorialName returns DEFAULT_NAME both when
    // nothing is stored and when that very name was confirmed.
    return Store(world).HasKey(TutorialContant::PREF_DISPLAY_NAME);
}

const char* TutorialUtils::StepName(int step) {
    switch (step) {
        case 0:
            return "hero choice";
        case TutorialContant::STEP_HERO_TRAINING:
            return "hero training";
        case TutorialContant::STEP_TRAINING_DONE:
            return "name and tutorial battle";
        case TutorialContant::STEP_OPEN_BOX:
            return "open box";
        case TutorialContant::STEP_GET_LEAGUE_REWARD:
            return "league reward";
        case TutorialContant::STEP_GET_MASTERY_REWARD:
            return "mastery reward";
        case TutorialContant::STEP_UPGRADE_HERO:
            return "upgrade hero";
        case TutorialContant::STEP_UPGRADE_HERO_BACK:
            return "back from the hero";
        case TutorialContant::STEP_BATTLE_2:
            return "battle";
        case TutorialContant::STEP_END:
            return "end";
        case TutorialContant::STEP_OLD_ACCOUNT:
            return "account already made";
        default:
            return "unknown";
    }
}

}  // namespace kestrel
