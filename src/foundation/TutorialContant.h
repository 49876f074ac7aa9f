#pragma once
// Persistent-setting keys and step numbers of the tutorial.
namespace kestrel {

struct TutorialContant {
    static constexpr const char* PREF_TUTORIAL_STEP = "PREF_STEP";
    static constexpr const char* PREF_HERO_TUTORIAL = "PREF_HERO";
    static constexpr const char* PREF_DISPLAY_NAME = "PREF_DISPLAY_NAME";

    static constexpr int STEP_HERO_TRAINING = 1;
    static constexpr int STEP_TRAINING_DONE = 2;
    static constexpr int PASS_TUTORIAL_STEP = 3;
    static constexpr int STEP_OPEN_BOX = 5;
    static constexpr int STEP_GET_LEAGUE_REWARD = 6;
    static constexpr int STEP_GET_MASTERY_REWARD = 7;
    static constexpr int STEP_UPGRADE_HERO = 8;
    static constexpr int STEP_UPGRADE_HERO_BACK = 9;
    static constexpr int STEP_BATTLE_2 = 10;
    static constexpr int STEP_END = 11;
    // The tutorial battle found an account already made on this device.
    static constexpr int STEP_OLD_ACCOUNT = 1000;

    // The one rule for "passed": the tutorial battle has made the account, so the game signs in
    // and opens the real lobby (whose hints may still run until STEP_END).
    static constexpr bool IsPassed(int step) { return step >= PASS_TUTORIAL_STEP; }
    // Nothing of the tutorial is left to show.
    static constexpr bool IsFinished(int step) { return step >= STEP_END; }
};

}  // namespace kestrel
