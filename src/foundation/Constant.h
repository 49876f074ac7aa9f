#pragma once
// Scene names and resource paths.
namespace kestrel {

struct Constant {
    static constexpr const char* SCENE_LOADING = "LoadingScene";
    static constexpr const char* SCENE_MENU = "MenuScene";
    static constexpr const char* SCENE_MENU_TUTORIAL = "MenuSceneTutorial";
    static constexpr const char* SCENE_GAME = "GameScene";
    static constexpr const char* SCENE_GAME_TUTORIAL = "GameSceneTutorial";
    static constexpr const char* SCENE_EMPTY = "EmptyScene";
    // Range indicator a character loads.
    static constexpr const char* PATH_RANGE_UI_TEMPLATE = "Player/UIRange";
};

}  // namespace kestrel
