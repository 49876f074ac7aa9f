#pragma once
// The start-up scene's script: prepares the local data, signs in to the backend once the
// tutorial is done, and loads the lobby scene, all behind the loading screen. The sign-in has
// two time-outs: the backend must be available within 2 s and sign the device in within 10 s;
// either failing stops the loading, gives the attempt up (a late reply is ignored) and shows
// the "Try Again" dialog, which runs the whole start-up again. After signing in, a battle result
// the backend has not answered yet is sent again (it counts once).
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

#include <functional>
#include <string>

namespace kestrel {

class Scene;
class World;

class LoadingScene : public Component {
public:
    static constexpr float kPrepareSeconds = 1.35f;
    static constexpr float kAvailableTimeOut = 2.0f;
    static constexpr float kSignInTimeOut = 10.0f;
    static constexpr const char* kErrorTitle = "Authentication Error!";
    static constexpr const char* kErrorText =
        "We were unable to connect to the server. Please verify your connection and retry.";
    static constexpr const char* kTryAgain = "Try Again";

    bool isPassTutorial = false;
    double timeOut = 0;  // seconds left; <= 0: none
    std::function<void()> OnTimeOut;

    // Builds the "LoadingScene" scene: this script on an object.
    static void BuildScene(Scene& scene);
    // The tutorial is finished on this device (its step) or skipped by the settings.
    static bool TutorialPassed(World& world);

    void SetTimeOut(float seconds, std::function<void()> action);
    void ClearTimeOut();
    void StartUp();

    void Start() override;
    void Update() override;

private:
    Routine PrepareData();
    Routine ConnectGameServer();
    void SignInFailed(bool secondTimeOut);
};

}  // namespace kestrel
