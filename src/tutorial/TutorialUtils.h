#pragma once
// The first run's progress on this device: the tutorial step, the hero chosen and the name
// typed, in the world's persistent settings ("PREF_STEP", "PREF_HERO", "PREF_DISPLAY_NAME").
// Every change is saved at once, so quitting at any point resumes there.
#include "foundation/HeroType.h"
#include "platform/base/Event.h"

#include <string>

namespace kestrel {

class World;

// Per world: raised after every step stored here.
struct TutorialSteps {
    Event<int> saved;
};

class TutorialUtils {
public:
    static constexpr const char* DEFAULT_NAME = "Anonymous";

    static int GetTutorialStep(World& world);
    static bool IsTutorialStep(World& world, int step) { return GetTutorialStep(world) == step; }
    // Passed: the account exists (the one rule, TutorialContant::IsPassed).
    static bool IsPassTutorial(World& world);
    static bool IsFinished(World& world);
    // Stores the step and reports the completed step to analytics.
    static void SaveStep(World& world, int step);

    static HeroType GetHeroTutorial(World& world);
    static void SaveHeroTutorial(World& world, HeroType hero);
    static std::string GetTutorialName(World& world);
    static void SetTutorialName(World& world, const std::string& name);
    // Whether a name was confirmed on the end screen.
    static bool HasTutorialName(World& world);

    // A short name for a step, for logs and reports ("hero choice", "open box", ...).
    static const char* StepName(int step);
};

}  // namespace kestrel
