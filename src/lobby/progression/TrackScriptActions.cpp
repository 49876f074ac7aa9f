/*
 * Runs claims and ranking downloads for scripts by opening the real screen, calling its operation
 * and turning the callback into a JSON reply. Arguments are checked before a screen opens, so a
 * malformed call leaves the view as it was. The reply function is copied into the callback because
 * the answer may come after the handler has returned.
 */
#include "lobby/progression/TrackScriptActions.h"

#include "lobby/framework/UIManager.h"
#include "lobby/leaderboard/ScreenLeaderboard.h"
#include "lobby/progression/ScreenProgression.h"
#include "platform/core/World.h"

#include <charconv>

namespace kestrel {

namespace {
nlohmann::json Error(std::string text) {
    return nlohmann::json{{"error", std::move(text)}};
}

bool IntArg(const std::vector<std::string>& args, std::size_t i, int& out) {
    if (i >= args.size()) return false;
    const std::string& a = args[i];
    // The whole argument must be a number: "12x" stops early and fails the end check, while "",
    // "+5" and values too large for int fail through ec.
    auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), out);
    return ec == std::errc() && end == a.data() + a.size();
}

template <class TScreen>
TScreen* Open(World& world, bool orthographic) {
    UIManager* manager = UIManager::Of(world);
    // The template is looked up before the camera switches, so a lobby without this screen keeps
    // its camera.
    if (!manager || !manager->FindScreenTemplate(TypeName<TScreen>())) return nullptr;
    if (orthographic)
        manager->ShowOrthographicCamera();
    else
        manager->ShowPerspectiveCamera();
    return manager->ShowScreen<TScreen>();
}

nlohmann::json Answer(const TrackClaim& claim) {
    nlohmann::json a{
        {"status", claim.status}, {"message", claim.message}, {"kind", claim.kind}, {"reward", claim.reward}};
    if (claim.boxOpened) a["box"] = claim.box;
    // The error repeats what the player was told; the status beside it tells a backend refusal
    // from a claim that was not sent or got no answer, which has 0.
    if (!claim.ok) a["error"] = claim.message;
    return a;
}
}  // namespace

void TrackScriptActions::ClaimLeague(World& world, const std::vector<std::string>& args, Reply reply) {
    int point = 0;
    if (args.size() != 1 || !IntArg(args, 0, point)) return reply(false, Error("usage: claim-league N"));
    ScreenProgression* screen = Open<ScreenProgression>(world, true);
    if (!screen) return reply(false, Error("the lobby has no progression screen"));
    screen->GetLeagueReward(point, [reply](const TrackClaim& claim) { reply(claim.ok, Answer(claim)); });
}

void TrackScriptActions::ClaimMastery(World& world, const std::vector<std::string>& args, Reply reply) {
    int hero = 0, point = 0;
    if (args.size() != 2 || !IntArg(args, 0, hero) || !IntArg(args, 1, point))
        return reply(false, Error("usage: claim-mastery H N"));
    ScreenProgression* screen = Open<ScreenProgression>(world, true);
    if (!screen) return reply(false, Error("the lobby has no progression screen"));
    // Only brings the mastery tab into view; the claim takes its hero from the argument, not from
    // the picker.
    screen->SelectTab(ScreenProgression::kTabMastery);
    screen->GetMasteryReward(hero, point,
                             [reply](const TrackClaim& claim) { reply(claim.ok, Answer(claim)); });
}

void TrackScriptActions::Leaderboard(World& world, const std::vector<std::string>& args, Reply reply) {
    if (args.size() != 1 || (args[0] != "global" && args[0] != "country"))
        return reply(false, Error("usage: leaderboard global|country"));
    ScreenLeaderboard* screen = Open<ScreenLeaderboard>(world, false);
    if (!screen) return reply(false, Error("the lobby has no leaderboard screen"));
    const bool global = args[0] == "global";
    Ref<ScreenLeaderboard> self(screen);
    auto loaded = [self, global, reply](int count) {
        // The screen may be gone when the download ends, hence the Ref. A negative count means
        // failure, while 0 is a good answer with no entries.
        if (!self || count < 0) return reply(false, Error("the ranking could not be loaded"));
        nlohmann::json entries = nlohmann::json::array();
        const std::string own = self->OwnUserId();
        int ownRank = 0;
        for (int i = 0; i < count; ++i) {
            GSLeaderboardData e;
            // Skipped entries still count in "count", so the array can be shorter than it.
            if (!self->EntryAt(i, e)) continue;
            // An empty own id must not match an entry without a user id. ownRank stays 0 when the
            // player isn't listed.
            if (!own.empty() && e.userId == own) ownRank = e.rank;
            entries.push_back({{"rank", e.rank},
                               {"userId", e.userId},
                               {"userName", e.userName},
                               {"trophies", e.trophies},
                               {"country", e.country}});
        }
        reply(true, nlohmann::json{{"board", global ? "global" : "country"},
                                   {"count", count},
                                   {"ownRank", ownRank},
                                   {"entries", entries}});
    };
    if (global)
        screen->ShowGlobal(loaded);
    else
        screen->ShowLocal(loaded);
}

}  // namespace kestrel
