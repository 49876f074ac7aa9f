/*
 * Tries the candidate folders in order and keeps the first whose lock file it can lock. The
 * PlayerFolder object owns the open descriptor, and closing it in the destructor releases the
 * claim.
 */
#include "platform/base/PlayerFolder.h"

#include "platform/base/DataFolder.h"
#include "platform/base/Log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kestrel {

std::unique_ptr<PlayerFolder> PlayerFolder::Claim(const std::filesystem::path& dataFolder) {
    for (int i = 1; i <= kMaxPlayers; ++i) {
        const std::filesystem::path folder =
            i == 1 ? dataFolder : dataFolder / ("player-" + std::to_string(i));
        if (!DataFolder::Ensure(folder)) continue;
        const std::filesystem::path lock = folder / "player.lock";
        const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) continue;
        // LOCK_NB makes a lock held elsewhere fail at once, so the loop moves on instead of
        // waiting.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return std::unique_ptr<PlayerFolder>(new PlayerFolder(folder, i, fd));
        ::close(fd);
    }
    Log::Error("No free player folder in {0}", dataFolder.string());
    return nullptr;
}

PlayerFolder::~PlayerFolder() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace kestrel
