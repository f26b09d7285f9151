#pragma once

#include "engine/core/Engine.hpp"
#include "engine/platform/SaneRange.hpp"

#include <string_view>
#include <vector>

namespace engine {

/// The fraction of the window's resolution the 3D view is drawn at; the UI is always drawn at
/// full size. The player's choice is saved under Key; until there is one the scale is chosen
/// automatically: it starts at full size and steps down while the measured frame time stays
/// over budget (a slow machine), and never steps back up within a run.
class RenderScale : public EngineService {
public:
    static constexpr std::string_view Key = "RenderScale";
    static constexpr float Min = 0.5f, Max = 1.0f;
    static constexpr SaneRange<float> Range{Min, Max};
    static constexpr float Step = 0.25f;
    /// Frame time the automatic choice aims to stay under (seconds).
    static constexpr double Budget = 1.0 / 36.0;
    static constexpr int SettleFrames = 10; ///< frames ignored after a start or a change (loads, shader builds)
    static constexpr int WindowFrames = 40; ///< frames whose median decides a step

    explicit RenderScale(Engine&);

    /// The running engine's render scale.
    static RenderScale& Get();

    /// The scale to draw at now.
    float current() const;
    /// True while no choice is saved.
    bool automatic() const;
    /// The player's choice, clamped into [Min, Max] and saved; NaN is refused with a warning.
    void Choose(float scale);
    /// One frame's duration in seconds, from frame start to frame start.
    void AddFrameTime(double seconds);

private:
    float automatic_ = Max;
    int settle_ = SettleFrames;
    std::vector<double> window_;
};

} // namespace engine
