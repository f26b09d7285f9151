#pragma once

// Stand-in for an analytics SDK: every event becomes one JSON line in
// analytics.jsonl in the data folder, so a tester can read what the game reported.
// Collection is off until the game's start-up switches it on after a good dependency check;
// events logged while it is off are dropped, never queued.

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

/// One parameter of an event: a text or a number.
struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, double> value;
};

struct AnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParameter> parameters;
};

/// What the SDK's check of its device dependencies found.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};

/// "Available", "UnavailableOther", ...
const char* DependencyStatusName(DependencyStatus status);

class Analytics {
public:
    /// Name of the predefined log-in event.
    static constexpr const char* EventLogin = "login";

    /// Starts the check (and fix) of the SDK's dependencies on a worker thread (in a browser,
    /// which has none, it answers at once and the future is ready); poll the future, never wait
    /// on it in a frame. The stand-in reports the status named by the
    /// "analytics_dependencies" setting ("Available" by default; an unknown name is
    /// UnavailableOther). Dropping the future never waits for the check.
    static std::future<DependencyStatus> CheckAndFixDependenciesAsync();
    /// Waits until every started check has answered, at most `limit`, and not past a stop
    /// request; true when none is running. Only for runs on the stepped clock, where a frame
    /// takes no real time and an answer would otherwise land at a different frame each run.
    static bool WaitForChecks(std::chrono::milliseconds limit);
    /// Replaces what the check does (it runs on the worker thread, if any), so a test can hold it up;
    /// empty goes back to the setting.
    static void SetDependencyCheck(std::function<DependencyStatus()> check);
    /// Where events are appended from now on; empty keeps them in memory only. Only a regular
    /// file (or a new one) is taken, opened without blocking; a FIFO, folder or device is refused
    /// with one error line and events go on without a file.
    static void SetOutput(const std::filesystem::path& file);
    /// Records an event with one text parameter (most of the game's events).
    static void LogEvent(std::string_view name, std::string_view parameter, std::string_view value);
    /// Records an event with any number of text and number parameters.
    static void LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters);
    /// Switches collection on or off; off (as it starts) drops events.
    static void SetCollectionEnabled(bool enabled);
    /// Whether events are collected now.
    static bool CollectionEnabled();
};

/// Stands for a started SDK's receiving end (tests): switches collection on while it lives (a
/// test of the start-up switches it off again), collects every event recorded, and puts the
/// collection switch back as it found it.
class AnalyticsCapture {
public:
    AnalyticsCapture();
    ~AnalyticsCapture();
    AnalyticsCapture(const AnalyticsCapture&) = delete;
    AnalyticsCapture& operator=(const AnalyticsCapture&) = delete;

    const std::vector<AnalyticsEvent>& events() const { return events_; }
    /// True when an event of this name carried parameter = value.
    bool Contains(std::string_view name, std::string_view parameter, std::string_view value) const;
    std::size_t Count(std::string_view name) const;

    /// Called by the recorder for each event.
    void Append(AnalyticsEvent event) { events_.push_back(std::move(event)); }

private:
    std::vector<AnalyticsEvent> events_;
    AnalyticsCapture* previous_ = nullptr;
    bool previousEnabled_ = false;
};

} // namespace engine
