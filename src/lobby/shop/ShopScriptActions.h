#pragma once
// The shop's actions for a headless session's script, done as a player's finger would on the
// shop screen and answered once with the backend's answer (or why nothing was asked):
//   buy-coins PACK     a coin pack by its content id (gems checked first)
//   buy-box ID         a box by its content id, opened at once
//   daily-box          the first daily box not taken
//   buy-gems PRODUCT   a gem pack by its store product id (kestrel.gem_200), through the local
//                      store and the backend's receipt check; answered with the credited balance
//   finish-purchases   waits until every paid store purchase left unfinished (by an earlier run
//                      that ended before the backend's answer) is finished; answered with how
//                      this run's purchases ended (credited, creditedBefore, refused) and the gems
//   mute sound|music   the settings popup's switch, when it is on
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace kestrel {

class World;

namespace ShopScriptActions {

using Reply = std::function<void(bool ok, nlohmann::json answer)>;
using Args = std::vector<std::string>;

void BuyCoins(World& world, const Args& args, Reply reply);
void BuyBox(World& world, const Args& args, Reply reply);
void DailyBox(World& world, const Args& args, Reply reply);
void BuyGems(World& world, const Args& args, Reply reply);
void FinishPurchases(World& world, const Args& args, Reply reply);
void Mute(World& world, const Args& args, Reply reply);

// Name, usage and handler of each, for the script runner's registry.
struct Action {
    const char* name;
    const char* usage;
    void (*handler)(World&, const Args&, Reply);
};
const std::vector<Action>& All();

}  // namespace ShopScriptActions

}  // namespace kestrel
