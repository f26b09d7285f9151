/*
 * Picks the resolution scale of the 3D view: a saved preference wins, and without one AddFrameTime
 * lowers an automatic scale when frames run slow. That method never raises it again.
 */
#include "engine/render/RenderScale.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

RenderScale::RenderScale(Engine&) {}

RenderScale& RenderScale::Get() { return Engine::Current()->GetService<RenderScale>(); }

bool RenderScale::automatic() const { return !Prefs::HasKey(Key); }

float RenderScale::current() const {
    if (automatic()) return automatic_;
    return Range.Read(Key, automatic_);
}

void RenderScale::Choose(float scale) {
    // std::clamp passes NaN through, so it must be caught before saving.
    if (std::isnan(scale)) {
        Log::Warning("Render scale NaN ignored; the scale stays at " + std::to_string(current()) + ".");
        return;
    }
    Prefs::SetFloat(Key, std::clamp(scale, Min, Max));
}

void RenderScale::AddFrameTime(double seconds) {
    // The negated comparison rejects NaN as well as negative times.
    if (!automatic() || automatic_ <= Min || !(seconds >= 0.0)) return;
    // Frames right after a change are not measured, so each new scale is judged on its own
    // timings.
    if (settle_ > 0) {
        --settle_;
        return;
    }
    window_.push_back(seconds);
    if (static_cast<int>(window_.size()) < WindowFrames) return;
    // Only the middle element needs its sorted place. A median ignores a few long hitches that
    // would distort an average.
    std::nth_element(window_.begin(), window_.begin() + WindowFrames / 2, window_.end());
    const double median = window_[WindowFrames / 2];
    window_.clear();
    if (median <= Budget) return;
    automatic_ = std::max(Min, automatic_ - Step);
    settle_ = SettleFrames;
    Log::Info("Frames take " + std::to_string(static_cast<int>(std::lround(median * 1000.0))) +
              " ms: the 3D view is now drawn at " + std::to_string(static_cast<int>(std::lround(automatic_ * 100.0))) +
              "% of the window's resolution.");
}

} // namespace engine
