#pragma once
// The lobby's battle button: a click starts a room search with a running timer and a cancel
// button; a joined room shows "Found" and the match-found popup, whose closing loads the
// battle. A search that fails brings the button back, usable, as a cancel does.
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

#include <functional>
#include <string>

namespace kestrel {

class Button;
class GameObject;
class RectTransform;
class Text;

class UIButtonBattle : public Component {
public:
    static constexpr float kLabelRaisedY = 30.0f;

    Ref<Button> btnBattle;
    Ref<Text> txtLabel;
    Ref<RectTransform> transLabel;
    Ref<GameObject> objCancle;
    Ref<Button> btnCancle;
    Ref<Text> txtTimer;
    float pictureEffect = 0;  // the button picture's highlight strength (0 off, 0.5 searching)
    bool passFindMatch = false;
    // Shows the match-found popup and calls `closed` when it has closed. Unset: flow's own
    // MatchFound overlay.
    std::function<void(std::function<void()> closed)> showMatchFound;

    // The button "BtnBattle" (300 x 110) under `parent`, with its label, cancel button and timer.
    static UIButtonBattle& Build(RectTransform& parent);
    // Whole minutes and seconds: "{0:00}:{1:00}".
    static std::string FormatTimer(int seconds);

    bool IsSearching() const { return searching_; }
    bool IsInteractable() const;
    std::string TimerText() const;

    void OnClickFindMatch();
    void OnMatchFound();
    void OnClickCancle();

    void Start() override;
    void OnDestroy() override;

private:
    Routine CountSearch();
    void StopTimer();
    void BackToIdle(bool fade);
    RoutineId timer_ = 0;
    bool searching_ = false;
    EventId failedHandler_ = 0;
};

}  // namespace kestrel
