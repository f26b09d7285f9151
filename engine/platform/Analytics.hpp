#pragma once

// Stand-in for an analytics SDK: every event becomes one JSON line in
// analytics.jsonl in the data folder, so a tester can read what the game reported.

#include <filesystem>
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

    /// Starts the check (and fix) of the SDK's dependencies on a worker thread. The stand-in
    /// reports the status named by the "analytics_dependencies" setting ("Available" by default;
    /// an unknown name is UnavailableOther).
    static std::future<DependencyStatus> CheckAndFixDependenciesAsync();
    /// Where events are appended from now on; empty keeps them in memory only.
    static void SetOutput(const std::filesystem::path& file);
    /// Records an event with one text parameter (most of the game's events).
    static void LogEvent(std::string_view name, std::string_view parameter, std::string_view value);
    /// Records an event with any number of text and number parameters.
    static void LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters);
    /// Switches collection on or off; off drops events.
    static void SetCollectionEnabled(bool enabled);
};

/// Collects every event recorded while it lives (tests).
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
};

} // namespace engine
