#pragma once
// The downloaded trophy rankings, by rank: the global one and the player's country's. Every
// download replaces its whole store, so a rank missing from the newer list (a player who left
// the top 100, a shorter list) is not shown with the older list's entry.
#include "data/GSLeaderboardData.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestrel {

class World;

// Held by a shared_ptr (the mirror's slot): a download that answers after the store is gone
// stores nothing.
class ScreenLeaderboardConfigs : public std::enable_shared_from_this<ScreenLeaderboardConfigs> {
public:
    using Store = std::map<int, GSLeaderboardData>;
    using Loaded = std::function<void(int storedEntries)>;

    int EntryCount = 100;
    // Entry 0 for ordinary ranks, entries 1 to 3 for ranks 1 to 3.
    std::array<std::string, 4> arrTrophies{"lobby/trophy", "lobby/trophy", "lobby/trophy", "lobby/trophy"};
    Store dicGlobalTrophies;
    Store dicLocalTrophies;

    // Fetches the global ranking into its store.
    void OnInit(World& world);
    // Downloads a ranking into its store; `loaded` gets the number of stored entries. Nothing
    // is called when the request fails (the store keeps what it had).
    void ReloadGlobalLeaderboard(World& world, Loaded loaded);
    void ReloadLocalLeaderboard(World& world, const std::string& country, Loaded loaded);

    // Replaces a store with a downloaded list: entries by rank (1 .. EntryCount; others are
    // dropped, a repeated rank keeps the later entry). Returns the number stored.
    int StoreGlobal(const std::vector<GSLeaderboardData>& rows) { return Replace(dicGlobalTrophies, rows); }
    int StoreLocal(const std::vector<GSLeaderboardData>& rows) { return Replace(dicLocalTrophies, rows); }

    int GetGlobalLeaderboardCount() const { return static_cast<int>(dicGlobalTrophies.size()); }
    int GetLocalLeaderboardCount() const { return static_cast<int>(dicLocalTrophies.size()); }
    // A zeroed entry and false when the rank is not stored.
    bool TryGetGlobalLeaderboard(int rank, GSLeaderboardData& out) const {
        return TryGet(dicGlobalTrophies, rank, out);
    }
    bool TryGetLocalLeaderboard(int rank, GSLeaderboardData& out) const {
        return TryGet(dicLocalTrophies, rank, out);
    }
    // Nation flags are not part of the game: always no icon.
    std::string GetNationIcon(const std::string& country) const;
    const std::string& GetTrophiesIcon(int rank) const;

private:
    int Replace(Store& store, const std::vector<GSLeaderboardData>& rows) const;
    static bool TryGet(const Store& store, int rank, GSLeaderboardData& out);
};

}  // namespace kestrel
