/*
 * Turns each logged event into one JSON line appended to a file and, while an AnalyticsCapture
 * lives, an entry in its memory. Both LogEvent overloads build an AnalyticsEvent and hand it to
 * Record, which works on one process-wide state: the output stream, the on/off switch and the
 * current capture. Nothing locks that state, so calls that use it must not overlap across threads.
 * The dependency check stays apart from it and answers through a future.
 */
#include "engine/platform/Analytics.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/Settings.hpp"

#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include <fstream>

namespace engine {

namespace {

struct State {
    std::filesystem::path file;
    std::ofstream out;
    bool enabled = true;
    bool reportedFailure = false;
    // Not owned; each capture puts itself here and takes itself out again.
    AnalyticsCapture* capture = nullptr;
};

State& Analytics_() {
    static State state;
    return state;
}

void Record(AnalyticsEvent event) {
    State& s = Analytics_();
    if (!s.enabled) return;
    if (s.out.is_open()) {
        nlohmann::ordered_json line;
        line["event"] = event.name;
        nlohmann::ordered_json params = nlohmann::ordered_json::object();
        for (const auto& p : event.parameters) {
            if (const auto* text = std::get_if<std::string>(&p.value))
                params[p.name] = *text;
            else
                params[p.name] = std::get<double>(p.value);
        }
        line["parameters"] = std::move(params);
        // With the replace handler, invalid UTF-8 in a name or text becomes U+FFFD; the default
        // handler would make dump throw.
        s.out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
        s.out.flush();
        // A failed stream stays failed, so without the flag every later event would log this error
        // again. SetOutput resets it.
        if (!s.out && !s.reportedFailure) {
            s.reportedFailure = true;
            Log::Error("Analytics: cannot write to " + s.file.string());
        }
    }
    // Comes last because it moves the event away, and runs even when no file is open.
    if (s.capture) s.capture->Append(std::move(event));
}

} // namespace

const char* DependencyStatusName(DependencyStatus status) {
    static constexpr std::array<const char*, 8> names{"Available",           "UnavailableDisabled",
                                                      "UnavailableInvalid",  "UnavailableMissing",
                                                      "UnavailablePermission", "UnavailableUpdaterequired",
                                                      "UnavailableUpdating", "UnavailableOther"};
    const auto index = static_cast<std::size_t>(status);
    return index < names.size() ? names[index] : "UnavailableOther";
}

std::future<DependencyStatus> Analytics::CheckAndFixDependenciesAsync() {
    // Settings are read here, on the caller's thread; the worker only hands the answer back.
    const std::string wanted = Settings::Get("analytics_dependencies", "Available");
    return std::async(std::launch::async, [wanted] {
        // Names must match exactly: "UnavailableMissing" stops at i = 3, while "available" matches
        // nothing and falls through to UnavailableOther.
        for (int i = 0; i <= static_cast<int>(DependencyStatus::UnavailableOther); ++i) {
            const auto status = static_cast<DependencyStatus>(i);
            if (wanted == DependencyStatusName(status)) return status;
        }
        return DependencyStatus::UnavailableOther;
    });
}

void Analytics::SetOutput(const std::filesystem::path& file) {
    State& s = Analytics_();
    // Closing a stream that is not open sets its failbit; a successful open clears it again, so
    // the check below reflects the open alone.
    s.out.close();
    s.file = file;
    s.reportedFailure = false;
    if (file.empty()) return;
    s.out.open(file, std::ios::app);
    if (!s.out) {
        s.reportedFailure = true;
        Log::Error("Analytics: cannot open " + file.string() + "; events are not recorded");
    }
}

void Analytics::LogEvent(std::string_view name, std::string_view parameter, std::string_view value) {
    Record(AnalyticsEvent{std::string(name), {AnalyticsParameter{std::string(parameter), std::string(value)}}});
}

void Analytics::LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) {
    Record(AnalyticsEvent{std::string(name), std::move(parameters)});
}

void Analytics::SetCollectionEnabled(bool enabled) { Analytics_().enabled = enabled; }

AnalyticsCapture::AnalyticsCapture() : previous_(Analytics_().capture) { Analytics_().capture = this; }

// Captures nest like a stack: only the newest receives events, and they must be destroyed in
// reverse order, or this would restore a pointer to a dead one.
AnalyticsCapture::~AnalyticsCapture() { Analytics_().capture = previous_; }

// Number parameters never match, so a value of 5.0 is not found by asking for "5".
bool AnalyticsCapture::Contains(std::string_view name, std::string_view parameter, std::string_view value) const {
    for (const auto& e : events_) {
        if (e.name != name) continue;
        for (const auto& p : e.parameters)
            if (p.name == parameter)
                if (const auto* text = std::get_if<std::string>(&p.value); text && *text == value) return true;
    }
    return false;
}

std::size_t AnalyticsCapture::Count(std::string_view name) const {
    std::size_t n = 0;
    for (const auto& e : events_)
        if (e.name == name) ++n;
    return n;
}

} // namespace engine
