#pragma once
// Plays a new player's first run without a window, through the same buttons a finger presses:
// the hero choice, the training (the hero's pilot fights), the name, the tutorial battle and
// its result, and the lobby hints up to the battle button (which the session presses itself).
// It reports every tutorial step it saw, in order: {"steps": [{"step", "name"}]} (empty when
// the tutorial was already done).
#include "flow/HeadlessPlay.h"
#include "foundation/HeroType.h"

#include <string>
#include <vector>

namespace kestrel {

class TutorialPilot : public IFirstRun {
public:
    struct Options {
        HeroType hero = HeroType::Tom;
        std::string name = "Pilot";
        float stepSeconds = 900.0f;  // game time allowed to one step
    };
    explicit TutorialPilot(Options options) : options_(std::move(options)) {}

    bool AfterFrame(World& world) override;
    std::string Problem() const override { return problem_; }
    nlohmann::json Report() const override;
    const std::vector<int>& steps() const { return steps_; }

private:
    void Act(World& world, int step);
    void Fail(std::string problem);
    Options options_;
    bool started_ = false;
    bool subscribed_ = false;
    bool over_ = false;
    int lastStep_ = -1;
    float stepStart_ = 0;
    std::vector<int> steps_;
    std::string problem_;
    bool nameTyped_ = false;
    bool continued_ = false;
    bool wentHome_ = false;
    float popupWait_ = 0;
    float pressWait_ = 0;
    static constexpr float kPressSeconds = 0.5f;  // between two presses of the hints' buttons
    static constexpr float kPopupTapSeconds = 0.8f;
};

}  // namespace kestrel
