/*
 * Keeps the downloaded global and country rankings, looked up by rank, for the leaderboard screen
 * to read. A reload asks the server interface and stores the answer before the caller's callback
 * runs, so the callback can already read the new rows.
 */
#include "lobby/leaderboard/ScreenLeaderboardConfigs.h"

#include "gameserver/GSLeaderboardMgrAPI.h"
#include "platform/core/World.h"

namespace kestrel {

void ScreenLeaderboardConfigs::OnInit(World& world) {
    ReloadGlobalLeaderboard(world, {});
}

// The answer holds only a weak reference: a store that is gone, or not owned by a shared_ptr,
// ignores it. Without a server interface loaded is not called at all, so a caller that waits needs
// its own time limit.
void ScreenLeaderboardConfigs::ReloadGlobalLeaderboard(World& world, Loaded loaded) {
    GSLeaderboardMgrAPI* boards = GSLeaderboardMgrAPI::Of(world);
    if (!boards) return;
    boards->GetGlobalLeaderboard(
        [self = weak_from_this(), loaded = std::move(loaded)](const GSLeaderboardMgrAPI::Rows& rows) {
            auto store = self.lock();
            if (!store) return;
            const int stored = store->StoreGlobal(rows);
            if (loaded) loaded(stored);
        });
}

void ScreenLeaderboardConfigs::ReloadLocalLeaderboard(World& world, const std::string& country,
                                                      Loaded loaded) {
    GSLeaderboardMgrAPI* boards = GSLeaderboardMgrAPI::Of(world);
    if (!boards) return;
    boards->GetLocalLeaderboard(country, [self = weak_from_this(),
                                          loaded = std::move(loaded)](const GSLeaderboardMgrAPI::Rows& rows) {
        auto store = self.lock();
        if (!store) return;
        const int stored = store->StoreLocal(rows);
        if (loaded) loaded(stored);
    });
}

// Ranks outside 1 to EntryCount are dropped and a repeated rank keeps the later row, so the count
// returned may be below the number of rows: ranks 0, 1 and 1 give 1.
int ScreenLeaderboardConfigs::Replace(Store& store, const std::vector<GSLeaderboardData>& rows) const {
    store.clear();
    for (const GSLeaderboardData& row : rows)
        if (row.rank >= 1 && row.rank <= EntryCount) store[row.rank] = row;
    return static_cast<int>(store.size());
}

bool ScreenLeaderboardConfigs::TryGet(const Store& store, int rank, GSLeaderboardData& out) {
    auto it = store.find(rank);
    if (it == store.end()) {
        out = GSLeaderboardData{};
        return false;
    }
    out = it->second;
    return true;
}

std::string ScreenLeaderboardConfigs::GetNationIcon(const std::string&) const {
    return {};
}

const std::string& ScreenLeaderboardConfigs::GetTrophiesIcon(int rank) const {
    // Slot 0 serves any rank outside 1 to 3, so the array needs at least four entries.
    return arrTrophies[rank >= 1 && rank <= 3 ? static_cast<std::size_t>(rank) : 0];
}

}  // namespace kestrel
