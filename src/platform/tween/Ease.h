#pragma once
// Easing curves: progress in [0, 1] -> eased progress. Every curve maps 0 to 0 and 1 to 1
// exactly; Back and Elastic overshoot in between.
namespace kestrel {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    InElastic,
    OutElastic,
};

// Progress outside [0, 1] is clamped first.
float EvaluateEase(Ease ease, float t);

}  // namespace kestrel
