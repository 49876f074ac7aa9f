#pragma once
// The process-wide loading screen: runs a queue of loading steps one after the other while the
// bar fills by phases, then fades out (or waits for the battle to hide it) and calls whoever
// waits for the loading to complete.
//
// With N steps there are N + 1 phases of 1 / (N + 1) s each: phase, step 1, phase, ..., step N,
// phase, done; every frame of a phase adds the frame time to the bar. A new StartLoading
// interrupts a loading in progress and drops its completion callbacks, so a later loading
// never calls into what the interrupted one was waiting for. While it is shown the screen is
// opaque and takes every touch meant for the scene below it.
#include "foundation/SingletonComponent.h"
#include "platform/base/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

#include <deque>
#include <functional>
#include <string>

namespace kestrel {

class CanvasGroup;
class GameObject;
class Image;
class Text;
class World;

class LoadingMgr : public SingletonComponent<LoadingMgr> {
public:
    using LoadingStep = std::function<Routine()>;
    static constexpr int kSortingOrder = 800;
    static constexpr float kFadeSeconds = 0.75f;
    static constexpr float kGameSceneWait = 0.5f;

    Ref<Text> txtVersion;
    Ref<Text> txtLoading;
    Ref<Image> imgLoadingFill;
    Ref<CanvasGroup> canvasGroup;
    Ref<GameObject> objLoadingImage;
    bool isAutoHide = false;
    // Called once when all steps are done, then cleared.
    Event<> OnCompleteLoading;

    // The world's loading screen (built with its canvas, kept across scenes).
    static LoadingMgr& Build(World& world, const std::string& version);
    static LoadingMgr* Of(World& world);

    bool IsLoadingDone() const { return isLoadingDone_; }
    bool IsLoading() const { return running_ != 0; }
    bool IsShown() const;
    float Fill() const;
    std::string Caption() const;

    void StartLoading(std::deque<LoadingStep> steps, bool autoHide);
    // Stops the running steps; their completion callbacks are dropped.
    void StopLoading();
    void HideLoading();
    // Loads "GameScene" ("GameSceneTutorial" in hero training) and waits 0.5 s, without auto-hide.
    void ShowLoadingGameScene();
    void SetText(const std::string& text);

    // A step: loads the scene (replacing the current one) and ends once it is active.
    static Routine LoadAsyncScene(World& world, std::string sceneName);

    void Initiate() override;

private:
    Routine RunSteps();
    void Finish();
    std::deque<LoadingStep> steps_;
    RoutineId running_ = 0;
    bool isLoadingDone_ = false;
};

}  // namespace kestrel
