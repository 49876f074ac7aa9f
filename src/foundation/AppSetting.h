#pragma once
// Frame rate, background running, the engine log switch and an optional frame-rate counter.
//
// The target frame rate and background flag are written to the world's WorldGlobals,
// which the program's main loop reads when it builds its clock.
#include "foundation/SingletonComponent.h"
#include "platform/base/Color.h"
#include "platform/core/Routine.h"

#include <glm/vec4.hpp>

#include <string>

namespace kestrel {

class AppSetting : public SingletonComponent<AppSetting> {
public:
    static constexpr int kTargetFrameRate = 60;
    static constexpr int kFontSize = 40;

    float frequency = 0.5f;  // seconds between counter updates
    bool hasEngineLog = true;
    bool isDisplayFps = false;
    int fontSize = 0;  // of the counter's text style, set at start

    // Registered instance only: kept across scene loads; engine log on or off per hasEngineLog.
    void Initiate() override;
    // Target frame rate 60, run in background, font size 40, and the counter if isDisplayFps.
    void Start() override;
    // Adds timeScale / deltaTime of this frame while isDisplayFps.
    void Update() override;

    const std::string& fpsText() const { return fpsText_; }
    const Color& fpsColor() const { return fpsColor_; }
    // The label's rectangle (x, y, width, height): at half the screen width, top, 100 x 20.
    static glm::vec4 LabelRect(float screenWidth) { return {screenWidth * 0.5f, 0.0f, 100.0f, 20.0f}; }

    // "fps:{0}" of the rounded average; green at 30 or more, red above 10, yellow otherwise.
    // Resets the running sum.
    void PublishAverage();

private:
    Routine FpsCounter();

    float sum_ = 0;
    int frames_ = 0;
    std::string fpsText_;
    Color fpsColor_ = Color::White();
};

}  // namespace kestrel
