#pragma once
// The backend's check of offline battles, for the programs that run a backend: each battle log
// is replayed headless on the backend's own content, one at a time (the battle code keeps
// process-wide tables), within bounds on battle and real time; a caller that would wait behind
// too many others is turned away at once.
#include "flow/BattleReplay.h"
#include "server/backend/OfflineBattleVerifier.h"

#include <filesystem>

namespace kestrel {

struct ReplayVerifierOptions {
    BattleReplay::Limits limits;
    int maxWaiting = 8;  // replays queued behind the running one before "busy"
};

// Loads the battle content of `contentDir` (throws ContentError naming the file at fault).
backend::OfflineBattleVerifier MakeReplayVerifier(const std::filesystem::path& contentDir,
                                                  const ReplayVerifierOptions& options = {});

// The backend's answer for a replay's status (kOk: 200 and no code).
backend::OfflineBattleVerdict ToBackendVerdict(const BattleReplay::Verdict& verdict);

}  // namespace kestrel
