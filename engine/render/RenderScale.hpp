#pragma once

#include "engine/core/Engine.hpp"
#include "engine/platform/SaneRange.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace engine {

/// The fraction of the window's resolution the 3D view is drawn at; the UI is always drawn at
/// full size. The player's choice is saved under Key; until there is one the scale is chosen
/// automatically: it starts at full size and steps down while the measured frame time stays
/// over budget (a slow machine), but only while the main thread is not what the frame waits
/// for (a smaller view spares the rasteriser, not the main thread). Each step is a trial: the
/// frames after it are compared with the frames before, and a step that did not make them
/// clearly quicker is undone and not tried again within the run. It never steps back up
/// otherwise.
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
    /// A step is kept when it cuts the median frame by at least this share.
    static constexpr double MinGain = 0.05;
    /// The main thread is the bound when its own work is at least this share of the frame.
    static constexpr double MainThreadBound = 0.8;

    explicit RenderScale(Engine&);

    /// The running engine's render scale.
    static RenderScale& Get();

    /// The scale to draw at now.
    float current() const;
    /// True while no choice is saved.
    bool automatic() const;
    /// The player's choice, clamped into [Min, Max] and saved; NaN is refused with a warning.
    void Choose(float scale);
    /// One frame's duration in seconds, from frame start to frame start, and how much of it the
    /// main thread spent working (its CPU time; negative when unknown).
    void AddFrameTime(double seconds, double mainThreadSeconds = -1.0);

private:
    struct Trial {
        float from;    ///< the scale before the step
        double before; ///< the median frame there
    };
    void Decide();
    void MoveTo(float scale);

    float automatic_ = Max;
    float floor_ = Min;           ///< no step goes below it (raised by an undone step)
    int settle_ = SettleFrames;
    std::optional<Trial> trial_;  ///< a step down being measured
    bool toldMainBound_ = false;
    std::vector<double> window_;
    std::vector<double> mainWindow_;
};

} // namespace engine
