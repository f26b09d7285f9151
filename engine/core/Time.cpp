#include "engine/core/Time.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/EngineInternal.hpp"

#include <algorithm>

namespace engine {

namespace detail {
bool g_inFixedStep = false;
} // namespace detail

double SystemClock::NowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

namespace {
Engine::TimeState& TimeOf() {
    static Engine::TimeState idle;
    return detail::g_currentEngine ? detail::g_currentEngine->timeState : idle;
}
} // namespace

float Time::deltaTime() { return detail::g_inFixedStep ? TimeOf().fixedDeltaTime : TimeOf().deltaTime; }
float Time::unscaledDeltaTime() { return TimeOf().unscaledDeltaTime; }
double Time::time() { return TimeOf().time; }
double Time::unscaledTime() { return TimeOf().unscaledTime; }
double Time::realtimeSinceStartup() { return TimeOf().realtime; }
float Time::timeScale() { return TimeOf().timeScale; }
void Time::SetTimeScale(float scale) { TimeOf().timeScale = std::max(0.0f, scale); }
float Time::maximumDeltaTime() { return TimeOf().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float seconds) { TimeOf().maximumDeltaTime = std::max(0.0001f, seconds); }
float Time::fixedDeltaTime() { return TimeOf().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) { TimeOf().fixedDeltaTime = std::max(0.0001f, seconds); }
long long Time::frameCount() { return TimeOf().frameCount; }

} // namespace engine
