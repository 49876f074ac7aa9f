#pragma once
// The lobby actions of the progression and leaderboard screens for scripted sessions, run
// through the screens' own operations:
//   claim-league N        claims league point N (1 .. count - 1)
//   claim-mastery H N     claims point N of hero H's mastery track
//   leaderboard global|country   downloads and shows that ranking
// Each answers once: ok with what the backend granted or returned, or not ok with
// {"error": why} (a refusal, a bad argument, no lobby). The handlers have the shape of the
// session's script action handlers (a world, the arguments, a reply).
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace kestrel {

class World;

namespace TrackScriptActions {

using Reply = std::function<void(bool ok, nlohmann::json answer)>;

void ClaimLeague(World& world, const std::vector<std::string>& args, Reply reply);
void ClaimMastery(World& world, const std::vector<std::string>& args, Reply reply);
void Leaderboard(World& world, const std::vector<std::string>& args, Reply reply);

}  // namespace TrackScriptActions

}  // namespace kestrel
