#pragma once

namespace engine {

/// Easing curves of a tween: how the fraction of time passed maps to the
/// fraction of the way covered. A tween uses OutQuad unless told otherwise
/// (fast start, gentle arrival), which is what game code means by "the default
/// easing".
enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr Ease DefaultEase = Ease::OutQuad;

/// The eased fraction for `t` in [0, 1]: exactly 0 at t <= 0 and 1 at t >= 1;
/// Back and Elastic overshoot in between.
float Evaluate(Ease ease, float t);

} // namespace engine
