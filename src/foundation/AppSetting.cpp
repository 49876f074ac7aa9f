/*
 * Applies the program-wide frame settings and measures the frame rate. Update gathers one sample
 * per frame, and a routine periodically turns the samples into a coloured label and starts a new
 * interval.
 */
#include "foundation/AppSetting.h"

#include "foundation/WorldGlobals.h"
#include "platform/base/Log.h"
#include "platform/base/NumberFormat.h"

#include <fmt/format.h>

namespace kestrel {

void AppSetting::Initiate() {
    if (!IsInstance()) return;
    world().scenes().DontDestroyOnLoad(gameObject());
    Log::SetEnabled(hasEngineLog);
}

void AppSetting::Start() {
    WorldGlobals& globals = WorldGlobals::Of(world());
    globals.targetFrameRate = kTargetFrameRate;
    globals.runInBackground = true;
    fontSize = kFontSize;
    if (isDisplayFps) StartRoutine(FpsCounter());
}

void AppSetting::Update() {
    if (!isDisplayFps) return;
    const Time& time = world().time();
    // A paused or empty frame says nothing about the rate (and would divide by zero).
    if (time.deltaTime <= 0) return;
    // Multiplying by timeScale cancels the scaling of deltaTime: at scale 0.5, a real 1/60 s frame
    // lasts 1/120 s, and 0.5 / (1/120) gives 60.
    sum_ += time.timeScale / time.deltaTime;
    ++frames_;
}

void AppSetting::PublishAverage() {
    // With no samples, the previous text and colour stay.
    if (frames_ > 0) {
        float average = sum_ / static_cast<float>(frames_);
        fpsText_ = fmt::format("fps:{0}", RoundHalfToEven(average));
        if (average >= 30) fpsColor_ = Color::Green();
        else if (average > 10) fpsColor_ = Color::Red();
        else fpsColor_ = Color::Yellow();
    }
    sum_ = 0;
    frames_ = 0;
}

Routine AppSetting::FpsCounter() {
    for (;;) {
        co_await WaitRealSeconds(frequency);
        PublishAverage();
    }
}

}  // namespace kestrel
