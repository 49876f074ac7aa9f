#pragma once
// Where one game process keeps its player's files (device id, settings, store keys): the data
// folder itself for the first process, "player-2", "player-3", ... inside it for further game
// processes running at the same time, so two games on one machine are two players. The claim
// is an exclusive lock on "player.lock" in that folder, held while the object lives and dropped
// by the system if the process dies.
#include <filesystem>
#include <memory>
#include <optional>

namespace kestrel {

class PlayerFolder {
public:
    static constexpr int kMaxPlayers = 16;

    // The first folder no other process holds; nothing (logged) when none can be claimed.
    static std::unique_ptr<PlayerFolder> Claim(const std::filesystem::path& dataFolder);
    ~PlayerFolder();
    PlayerFolder(const PlayerFolder&) = delete;
    PlayerFolder& operator=(const PlayerFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    int index() const { return index_; }  // 1 for the data folder itself

private:
    PlayerFolder(std::filesystem::path path, int index, int fd)
        : path_(std::move(path)), index_(index), fd_(fd) {}
    std::filesystem::path path_;
    int index_ = 1;
    int fd_ = -1;
};

}  // namespace kestrel
