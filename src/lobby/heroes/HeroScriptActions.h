#pragma once
// The hero screen's script actions, run through the screen's own operations as a player's taps
// would: "select-hero H" (the select button on hero H) and "upgrade-hero H" (the upgrade button
// on hero H). Each answers once: ok with the backend's answer, or not ok with why (a check
// the screen makes before sending, or the backend's refusal). The lobby is left on the home
// screen.
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace kestrel {

class ScriptActions;
class World;

namespace HeroScriptActions {
using Reply = std::function<void(bool ok, nlohmann::json answer)>;

// Adds "select-hero H" and "upgrade-hero H".
void Register(ScriptActions& actions);

void SelectHero(World& world, const std::vector<std::string>& args, Reply reply);
void UpgradeHero(World& world, const std::vector<std::string>& args, Reply reply);
}  // namespace HeroScriptActions

}  // namespace kestrel
