/*
 * Gives the analytics event names one spelling in code, so that a mistyped name fails to compile
 * instead of being sent as a different event. The constants are plain literals with no state and
 * no set-up.
 */
#pragma once
// Analytics event names; each constant's name is its text.
namespace kestrel {

// Keep the identifier and its text identical when adding or renaming an entry; nothing checks this
// at compile time.
struct EventConstants {
    // These are pointers, so == between two of them compares addresses; compare the text through
    // std::string_view or strcmp.
    static constexpr const char* CLICK_HERO_BUTTON = "CLICK_HERO_BUTTON";
    static constexpr const char* CLICK_SHOP_BUTTON = "CLICK_SHOP_BUTTON";
    // Box and coin purchases each have a separate name per outcome, so the result is carried by
    // the event name itself.
    static constexpr const char* BUY_BOX_SUCCESS = "BUY_BOX_SUCCESS";
    static constexpr const char* BUY_BOX_FAILED = "BUY_BOX_FAILED";
    static constexpr const char* BUY_COIN_SUCCESS = "BUY_COIN_SUCCESS";
    static constexpr const char* BUY_COIN_FAILED = "BUY_COIN_FAILED";
    static constexpr const char* CLICK_COIN_BUTTON = "CLICK_COIN_BUTTON";
    static constexpr const char* CLICK_GEM_BUTTON = "CLICK_GEM_BUTTON";
    static constexpr const char* CLICK_SETTING_BUTTON = "CLICK_SETTING_BUTTON";
    static constexpr const char* CLICK_SOCIAL_BUTTON = "CLICK_SOCIAL_BUTTON";
    static constexpr const char* CLICK_LEAGUE_BUTTON = "CLICK_LEAGUE_BUTTON";
    static constexpr const char* CLICK_MASTERY_BUTTON = "CLICK_MASTERY_BUTTON";
    static constexpr const char* CLICK_BATTLE_BUTTON = "CLICK_BATTLE_BUTTON";
    static constexpr const char* CLICK_BOMB_BUTTON = "CLICK_BOMB_BUTTON";
    static constexpr const char* CLICK_LONG_GUN_BUTTON = "CLICK_LONG_GUN_BUTTON";
    static constexpr const char* CLICK_SHORTGUN_BUTTON = "CLICK_SHORTGUN_BUTTON";
    static constexpr const char* HERO_SELECTED = "HERO_SELECTED";
    static constexpr const char* UPGRADE_HERO = "UPGRADE_HERO";
    static constexpr const char* LEVEL = "LEVEL";
    static constexpr const char* OPEN_APP = "OPEN_APP";
    static constexpr const char* APP_QUIT = "APP_QUIT";
    static constexpr const char* OPEN_BOX_WITH_GEM = "OPEN_BOX_WITH_GEM";
    static constexpr const char* OPEN_BOX_WITH_TIMES = "OPEN_BOX_WITH_TIMES";
    static constexpr const char* STEP_INDEX = "STEP_INDEX";
};

}  // namespace kestrel
