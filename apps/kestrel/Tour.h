#pragma once
// The screens of a player's path, in order, each recognised from the World's state: the
// loading screen, a new player's hero choice, hero training and name input, the home screen, the
// shop and the settings popup (both opened by the tour), the match-found popup, the battle, the
// result, the rewards and the home screen again; then the tour itself walks to the progression
// and leaderboard screens. After each frame Due() names the screen whose picture is due (once it
// has stood long enough for its entrance animations to finish), and Holding() tells a script
// driving the game to wait until that picture is taken. State() describes what is on screen.
#include "platform/core/Ref.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace kestrel {

class UIManager;
class World;

class Tour {
public:
    static const std::vector<std::string>& Pictures();  // "loading", "home", ... "home-again"

    explicit Tour(World& world) : world_(world) {}

    // The picture due after this frame, if any; each is due once, in order.
    std::optional<std::string> Due();
    // The next screen is up but its picture is not taken yet.
    // (A new player's box opening is tapped through by the script before the tour visits on.)
    bool Holding() const { return since_ >= 0 || (Visiting() && !BoxOpening()); }
    bool Done() const { return next_ >= Pictures().size(); }
    const std::string* Next() const { return Done() ? nullptr : &Pictures()[next_]; }

    // What is on screen: the scene, the lobby screen, the loading screen, the popups, the battle,
    // the result screen and the texts drawn.
    nlohmann::json State() const;

private:
    bool Showing(const std::string& picture) const;
    bool BoxOpening() const;
    // Presses the button that leads towards the screen of `picture`, when it is one the tour
    // walks to by itself (the lobby screens pictured after the path).
    void Navigate(const std::string& picture);
    float HoldSeconds(const std::string& picture) const;
    UIManager* Lobby() const;
    // The next picture is of a lobby screen the tour opens itself (the heroes, the shop, the settings).
    bool Visiting() const;
    void Visit(const std::string& picture);
    // Opens a ready box from its home slot, as a player would, once the first run (whose hints
    // lead the player to the first box) is over.
    void OpenReadyBox();

    World& world_;
    std::size_t next_ = 0;
    float since_ = -1;
    Ref<UIManager> firstLobby_;
    std::string visited_;
    bool closeSettings_ = false;
    Ref<UIManager> boxPressedIn_;
};

}  // namespace kestrel
