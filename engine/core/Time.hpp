#pragma once

#include <chrono>

namespace engine {

/// Source of real time. The window build uses the system clock; headless runs
/// and tests use a SteppedClock, so ten minutes of play take a second and give
/// the same result every time.
class Clock {
public:
    virtual ~Clock() = default;
    /// Seconds since some fixed start.
    virtual double NowSeconds() = 0;
    /// Called once at the start of every frame (a stepped clock advances here).
    virtual void BeginFrame() {}
};

class SystemClock final : public Clock {
public:
    double NowSeconds() override;
private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

/// Advances by a fixed step at the start of every frame.
class SteppedClock final : public Clock {
public:
    explicit SteppedClock(double stepSeconds = 1.0 / 60.0) : stepSeconds_(stepSeconds) {}
    double NowSeconds() override { return nowSeconds_; }
    void BeginFrame() override { nowSeconds_ += stepSeconds_; }
    void SetStep(double stepSeconds) { stepSeconds_ = stepSeconds; }
    double step() const { return stepSeconds_; }
    /// Moves time on without a frame (a hitch: the next frame sees a long delta).
    void Advance(double seconds) { nowSeconds_ += seconds; }
private:
    double stepSeconds_;
    double nowSeconds_ = 0.0;
};

/// Game time of the running engine.
struct Time {
    /// Scaled, capped seconds of the current frame.
    static float deltaTime();
    /// Capped seconds of the current frame, ignoring the time scale.
    static float unscaledDeltaTime();
    /// Game seconds since start (sum of deltaTime).
    static double time();
    /// Unscaled game seconds since start.
    static double unscaledTime();
    /// Real seconds since the engine started (the clock, uncapped, unscaled).
    static double realtimeSinceStartup();
    static float timeScale();
    /// 0 pauses game time; routines waiting on real time still run.
    static void SetTimeScale(float scale);
    /// The longest frame time that counts (default 1/3 s); longer frames are cut to it.
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    /// Step of the fixed (physics) update, default 0.02 s.
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static long long frameCount();
};

} // namespace engine
