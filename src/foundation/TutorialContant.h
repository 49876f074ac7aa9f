#pragma once
// Persistent-setting keys and step numbers of the tutorial.
namespace kestrel {

struct TutorialContant {
    static constexpr const char* PREF_TUTORIAL_STEP = "PREF_STEP";
    static constexpr const char* PREF_HERO_TUTORIAL = "PREF_HERO";
    static constexpr const char* PREF_DISPLAY_NAME = "PREF_DISPLAY_NAME";

    static constexpr int PASS_TUTORIAL_STEP = 3;
    static constexpr int STEP_OPEN_BOX = 5;
    static constexpr int STEP_GET_LEAGUE_REWARD = 6;
    static constexpr int STEP_GET_MASTERY_REWARD = 7;
    static constexpr int STEP_UPGRADE_HERO = 8;
    static constexpr int STEP_UPGRADE_HERO_BACK = 9;
    static constexpr int STEP_BATTLE_2 = 10;
    static constexpr int STEP_END = 11;
};

}  // namespace kestrel
