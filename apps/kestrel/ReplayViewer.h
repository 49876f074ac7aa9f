#pragma once
// Shows a recorded battle in the window: the battle of the log is played again on its fixed
// frame, with its own view (camera, HUD, minimap), paused or at 1x, 4x or 16x, and a camera
// that follows a hero (Tab picks the next one alive) or flies freely (arrows or WASD). The
// keys are shown on screen; they drive the replay, never the heroes.
#include "KestrelGame.h"
#include "flow/BattleLog.h"

#include <glm/vec3.hpp>

#include <memory>
#include <string>

namespace kestrel {

class IAudioDevice;
class Text;

class ReplayViewer {
public:
    ReplayViewer(std::shared_ptr<const BattleContent> content, const BattleLog& log,
                 std::shared_ptr<IAudioDevice> audio, glm::ivec2 screenSize);

    // A key pressed (SDL's key name, "Space", "Tab", "1", "Left", ...); true when it is one of the replay's.
    bool KeyDown(const std::string& key);
    void SetSpeed(int speed) { speed_ = speed; }
    void KeyUp(const std::string& key);
    // One drawn frame: the battle advances speed() frames of the log unless paused.
    void Frame();

    World& world() { return game_.world(); }
    KestrelGame& game() { return game_; }
    int speed() const { return speed_; }
    bool paused() const { return paused_; }
    bool following() const { return following_; }
    float frameSeconds() const { return frameSeconds_; }
    const std::string& overlayText() const { return overlay_; }

private:
    void Follow(bool next);
    void MoveFreeCamera();
    void UpdateOverlay();
    KestrelGame game_;
    float frameSeconds_;
    std::uint64_t seed_;
    int speed_ = 1;
    bool paused_ = false;
    bool following_ = true;
    int followed_ = 0;  // player id, 0: the local hero
    glm::vec3 pan_{0.0f};
    Text* label_ = nullptr;
    std::string overlay_;
};

}  // namespace kestrel
