/*
 * Plays a recorded battle again by stepping an embedded game under the log's own options and frame
 * length. Key presses change view state: paused, speed, camera mode, the followed hero and the pan
 * direction. Frame reads that state once per drawn frame to decide how many steps to run and
 * whether to move the free camera. The overlay text is rebuilt from the same state and the battle
 * session after a handled key and at the end of each frame, so it also shows changes the battle
 * made itself.
 */
#include "ReplayViewer.h"

#include "character/CharacterLinks.h"
#include "character/PlayerManager.h"
#include "flow/BattleSession.h"
#include "foundation/EnumNames.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "presentation/CameraFollow.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace kestrel {

namespace {

constexpr float kPanSpeed = 30;  // world units per real second
constexpr int kSpeeds[] = {1, 4, 16};

// Besides passing the recorded options whole, this copies their pilot setting to the game's own
// autopilot option; the other game options keep their defaults.
GameOptions ExactOptions(const BattleLog& log) {
    GameOptions options;
    options.exact = log.options;
    options.autopilot = log.options.pilot;
    return options;
}

}  // namespace

ReplayViewer::ReplayViewer(std::shared_ptr<const BattleContent> content, const BattleLog& log,
                           std::shared_ptr<IAudioDevice> audio, glm::ivec2 screenSize)
    : game_(std::move(content), ExactOptions(log), std::move(audio), screenSize),
      frameSeconds_(log.options.frameSeconds),
      seed_(log.options.seed) {
    game_.StartBattle();
    World& w = game_.world();
    GameObject& root = w.CreateObject("ReplayOverlay");
    Canvas& canvas = root.AddComponent<Canvas>();
    canvas.sortingOrder = 100;
    RectTransform& panel = RectTransform::Of(root).CreateChild("Panel");
    // Under the battle's clock and zone line, clear of the controls and the counters.
    panel.SetAnchors({0.5f, 1}, {0.5f, 1});
    panel.SetPivot({0.5f, 1});
    // With anchor and pivot both at the top centre, the offset places the panel's top edge 78
    // units below the screen's top; at 80 units high it ends at 158.
    panel.SetAnchoredPosition({0, -78});
    panel.SetSizeDelta({700, 80});
    Image& shade = panel.gameObject().AddComponent<Image>();
    shade.SetColor(Color{0.05f, 0.07f, 0.10f, 0.7f});
    shade.raycastTarget = false;
    RectTransform& textRt = panel.CreateChild("Keys");
    textRt.SetAnchors({0, 0}, {1, 1});
    textRt.SetOffsetMin({12, 6});
    textRt.SetOffsetMax({-12, -6});
    Text& label = textRt.gameObject().AddComponent<Text>();
    label.fontSize = 17;
    label.alignment = Text::Alignment::UpperLeft;
    label.raycastTarget = false;
    label_ = &label;
    UpdateOverlay();
}

bool ReplayViewer::KeyDown(const std::string& key) {
    if (key == "Space") {
        paused_ = !paused_;
    } else if (key == "1" || key == "2" || key == "3") {
        // The digit is turned into an index: "3" gives '3' - '1' = 2, so the speed becomes 16. The
        // test above keeps the index within the table.
        speed_ = kSpeeds[key[0] - '1'];
    } else if (key == "C") {
        following_ = !following_;
        // The mode flips even when the world has no CameraFollow, so the overlay and
        // MoveFreeCamera go by following_, not by the component.
        if (CameraFollow* follow = CameraFollow::Of(world())) follow->SetEnabled(following_);
    } else if (key == "Tab") {
        // Tab also leaves free mode, so the newly chosen target takes effect at once.
        following_ = true;
        if (CameraFollow* follow = CameraFollow::Of(world())) follow->SetEnabled(true);
        Follow(true);
    } else if (key == "Left" || key == "A") {
        // The direction stays set until KeyUp clears it, so holding a key pans on every frame
        // without needing key repeats.
        pan_.x = -1;
    } else if (key == "Right" || key == "D") {
        pan_.x = 1;
    } else if (key == "Up" || key == "W") {
        pan_.z = 1;
    } else if (key == "Down" || key == "S") {
        pan_.z = -1;
    } else {
        return false;
    }
    UpdateOverlay();
    return true;
}

void ReplayViewer::KeyUp(const std::string& key) {
    // The axes are cleared separately: releasing Left while Up is held leaves the camera moving
    // along z.
    if (key == "Left" || key == "A" || key == "Right" || key == "D") pan_.x = 0;
    if (key == "Up" || key == "W" || key == "Down" || key == "S") pan_.z = 0;
}

// Picks the target by player id, either the next one alive or the one already followed. followed_
// changes only once a player object is found for the id, so a failed lookup leaves both camera and
// overlay as they were.
void ReplayViewer::Follow(bool next) {
    CameraFollow* follow = CameraFollow::Of(world());
    auto& getPlayer = CharacterLinks::Of(world()).getPlayer;
    if (!follow || !getPlayer) return;
    std::vector<int> alive;
    for (const auto& [id, c] : game_.session().recorder().characters())
        if (c.rank == 0) alive.push_back(id);
    if (alive.empty()) return;
    // upper_bound needs ascending ids, so this relies on characters() iterating in id order. With
    // 2, 5 and 9 alive, 5 leads to 9, and 9 wraps round to 2. A followed hero who has died still
    // works, since only ids greater than his are sought.
    auto it = std::upper_bound(alive.begin(), alive.end(), followed_);
    int id = next ? (it == alive.end() ? alive.front() : *it) : followed_;
    if (PlayerManager* player = getPlayer(static_cast<std::int16_t>(id))) {
        followed_ = id;
        follow->SetTarget(player->transform());
    }
}

void ReplayViewer::MoveFreeCamera() {
    if (following_ || (pan_.x == 0 && pan_.z == 0)) return;
    CameraFollow* follow = CameraFollow::Of(world());
    if (!follow) return;
    // A drawn frame stands for one frame of the log in real time, whatever the speed.
    Transform& t = follow->transform();
    // With a frame of 0.02 s, for example, one drawn frame moves the camera 30 * 0.02 = 0.6 units
    // along a held axis.
    t.SetPosition(t.position() + pan_ * (kPanSpeed * frameSeconds_));
}

void ReplayViewer::Frame() {
    if (!paused_ && !game_.session().HasWinner()) {
        // Higher speeds run more steps of the same length, never longer ones, which keeps the
        // replay on the log's fixed frame. The loop stops at a winner, so a batch of 16 does not
        // run on past the end.
        for (int i = 0; i < speed_; ++i) {
            game_.Step(frameSeconds_);
            if (game_.session().HasWinner()) break;
        }
    }
    // Paused, the world is not stepped at all (a step of no time still runs a frame of the
    // battle's routines); the view draws the same frame, with the free camera moving.
    MoveFreeCamera();
    UpdateOverlay();
}

void ReplayViewer::UpdateOverlay() {
    const BattleSession& session = game_.session();
    std::string state = paused_ ? "paused" : fmt::format("playing {0}x", speed_);
    if (session.HasWinner()) {
        const auto& characters = session.recorder().characters();
        // The winner is dereferenced only here, under HasWinner. An id missing from the characters
        // gives "?" instead of a failure.
        const auto winner = characters.find(*session.recorder().winner());
        state = fmt::format("finished: {0} won",
                            winner == characters.end() ? std::string("?") : winner->second.name);
    }
    std::string camera = "free";
    if (following_) {
        const auto& characters = session.recorder().characters();
        const auto it = characters.find(followed_);
        camera = it == characters.end()
                     ? std::string("following your hero")
                     : fmt::format("following {0} ({1})", it->second.name, ToString(it->second.hero));
    }
    const float seconds = session.BattleTime();
    overlay_ = fmt::format(
        "<color=#FFEC00>REPLAY</color> seed {0}  {1:02}:{2:02}  {3}\ncamera: {4}\n"
        "Space pause  1/2/3 1x/4x/16x  C free/follow  Tab next hero  arrows/WASD move",
        seed_, int(seconds) / 60, int(seconds) % 60, state, camera);
    if (label_) label_->SetText(overlay_);
}

}  // namespace kestrel
