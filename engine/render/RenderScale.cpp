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

namespace {

double Median(std::vector<double>& values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

std::string Ms(double seconds) { return std::to_string(static_cast<int>(std::lround(seconds * 1000.0))) + " ms"; }
std::string Percent(float scale) { return std::to_string(static_cast<int>(std::lround(scale * 100.0f))) + "%"; }

} // namespace

void RenderScale::AddFrameTime(double seconds, double mainThreadSeconds) {
    if (!automatic() || !(seconds >= 0.0)) return;
    if (automatic_ <= floor_ && !trial_) return; // nothing left to try
    if (settle_ > 0) {
        --settle_;
        return;
    }
    window_.push_back(seconds);
    // An unknown or impossible share counts as none: the scale is then judged by its trials.
    mainWindow_.push_back(mainThreadSeconds >= 0.0 && mainThreadSeconds <= seconds ? mainThreadSeconds : 0.0);
    if (static_cast<int>(window_.size()) < WindowFrames) return;
    Decide();
    window_.clear();
    mainWindow_.clear();
}

void RenderScale::MoveTo(float scale) {
    automatic_ = scale;
    settle_ = SettleFrames;
}

void RenderScale::Decide() {
    const double median = Median(window_);
    if (trial_) {
        const Trial trial = *trial_;
        trial_.reset();
        const std::string measured = "The 3D view at " + Percent(automatic_) + " takes frames of " + Ms(median) +
                                     " against " + Ms(trial.before) + " at " + Percent(trial.from);
        if (median > trial.before * (1.0 - MinGain)) {
            Log::Info(measured + ": back to " + Percent(trial.from) + " for this run.");
            floor_ = trial.from;
            MoveTo(trial.from);
            return;
        }
        Log::Info(measured + ": kept.");
    }
    if (median <= Budget || automatic_ <= floor_) return;
    const double mainThread = Median(mainWindow_);
    if (mainThread >= MainThreadBound * median) {
        if (!toldMainBound_)
            Log::Info("Frames take " + Ms(median) + ", " + Ms(mainThread) +
                      " of it on the main thread: a smaller 3D view would not help, it stays at " +
                      Percent(automatic_) + ".");
        toldMainBound_ = true;
        return;
    }
    trial_ = Trial{automatic_, median};
    MoveTo(std::max(floor_, automatic_ - Step));
    Log::Info("Frames take " + Ms(median) + ": the 3D view is now drawn at " + Percent(automatic_) +
              " of the window's resolution.");
}

} // namespace engine
