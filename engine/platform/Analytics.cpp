#include "engine/platform/Analytics.hpp"
#include "engine/platform/AnalyticsCheck.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/Settings.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

struct State {
    std::filesystem::path file;
    int fd = -1;
    bool enabled = false;
    bool reportedFailure = false;
    AnalyticsCapture* capture = nullptr;
    std::function<DependencyStatus()> check;
};

State& Analytics_() {
    static State state;
    return state;
}

/// Writes all of `text`; false on any error.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void CloseOutput(State& s) {
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
}

DependencyStatus StatusNamed(const std::string& wanted) {
    for (int i = 0; i <= static_cast<int>(DependencyStatus::UnavailableOther); ++i) {
        const auto status = static_cast<DependencyStatus>(i);
        if (wanted == DependencyStatusName(status)) return status;
    }
    return DependencyStatus::UnavailableOther;
}

void Record(AnalyticsEvent event) {
    State& s = Analytics_();
    if (!s.enabled) return;
    if (s.fd >= 0) {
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
        const std::string text =
            line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
        if (!WriteAll(s.fd, text) && !s.reportedFailure) {
            s.reportedFailure = true;
            Log::Error("Analytics: cannot write to " + s.file.string());
        }
    }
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

std::function<DependencyStatus()> detail::DependencyCheck() {
    // Settings are read here, on the caller's thread; a worker only hands the answer back.
    if (std::function<DependencyStatus()> check = Analytics_().check) return check;
    return [wanted = Settings::Get("analytics_dependencies", "Available")] { return StatusNamed(wanted); };
}

void Analytics::SetDependencyCheck(std::function<DependencyStatus()> check) { Analytics_().check = std::move(check); }

void Analytics::SetOutput(const std::filesystem::path& file) {
    State& s = Analytics_();
    CloseOutput(s);
    s.file = file;
    s.reportedFailure = false;
    if (file.empty()) return;
    const auto refuse = [&](const std::string& why) {
        s.reportedFailure = true;
        Log::Error("Analytics: " + why + "; events are not recorded");
    };
    const std::string notRegular = file.string() + " is not a regular file";
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return refuse(notRegular);
    // Non-blocking, so a FIFO put there since cannot hold up the start either; fstat then has
    // the last word on what was opened.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return refuse("cannot open " + file.string() + " (" + std::strerror(errno) + ")");
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuse(notRegular);
    }
    s.fd = fd;
}

void Analytics::LogEvent(std::string_view name, std::string_view parameter, std::string_view value) {
    Record(AnalyticsEvent{std::string(name), {AnalyticsParameter{std::string(parameter), std::string(value)}}});
}

void Analytics::LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) {
    Record(AnalyticsEvent{std::string(name), std::move(parameters)});
}

void Analytics::SetCollectionEnabled(bool enabled) { Analytics_().enabled = enabled; }

bool Analytics::CollectionEnabled() { return Analytics_().enabled; }

AnalyticsCapture::AnalyticsCapture() : previous_(Analytics_().capture), previousEnabled_(Analytics_().enabled) {
    Analytics_().capture = this;
    Analytics_().enabled = true;
}

AnalyticsCapture::~AnalyticsCapture() {
    Analytics_().capture = previous_;
    Analytics_().enabled = previousEnabled_;
}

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
