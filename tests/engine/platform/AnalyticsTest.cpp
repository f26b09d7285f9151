#include "engine/platform/Analytics.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/StopRequest.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace engine;

namespace {

fs::path Fresh(const char* name) {
    const fs::path path = fs::path(SUPERMARKET_BINARY_DIR) / name;
    fs::remove_all(path);
    return path;
}

TEST(Analytics, EventsBecomeJsonLinesAndReachACapture) {
    const fs::path file = Fresh("analytics-test.jsonl");
    AnalyticsCapture capture;
    Analytics::SetOutput(file);
    Analytics::LogEvent("Shop_OPen_Close :True", "_CheckoutHandler", "Clicked");
    Analytics::LogEvent("ad_impression", {{"ad_platform", std::string("house")}, {"value", 0.25}});
    Analytics::SetCollectionEnabled(false);
    Analytics::LogEvent("dropped", "p", "v");
    Analytics::SetCollectionEnabled(true);
    Analytics::SetOutput({});

    EXPECT_TRUE(capture.Contains("Shop_OPen_Close :True", "_CheckoutHandler", "Clicked"));
    EXPECT_EQ(capture.Count("dropped"), 0u);
    std::ifstream in(file);
    std::string first, second, third;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, R"({"event":"Shop_OPen_Close :True","parameters":{"_CheckoutHandler":"Clicked"}})");
    EXPECT_EQ(second, R"({"event":"ad_impression","parameters":{"ad_platform":"house","value":0.25}})");
    EXPECT_FALSE(std::getline(in, third));
}

// Nothing is collected until the start-up switches collection on.
// A run on the stepped clock waits for the check's answer, so it lands in the same frame every
// run; the wait ends at its limit or at a stop, never hangs.
TEST(Analytics, WaitingForChecksEndsWhenTheyAnswerAtTheLimitOrAtAStop) {
    std::atomic<bool> release{false};
    Analytics::SetDependencyCheck([&release] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return DependencyStatus::Available;
    });
    std::future<DependencyStatus> answer = Analytics::CheckAndFixDependenciesAsync();
    EXPECT_FALSE(Analytics::WaitForChecks(std::chrono::milliseconds(20))) << "still checking at the limit";
    StopRequest::Raise();
    EXPECT_FALSE(Analytics::WaitForChecks(std::chrono::hours(1))) << "a stop ends the wait";
    StopRequest::Clear();
    release = true;
    EXPECT_TRUE(Analytics::WaitForChecks(std::chrono::seconds(30)));
    EXPECT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(answer.get(), DependencyStatus::Available);
    Analytics::SetDependencyCheck({});
}

TEST(Analytics, CollectionStartsOff) {
    const fs::path file = Fresh("analytics-off.jsonl");
    Analytics::SetOutput(file);
    Analytics::LogEvent("too early", "p", "v");
    Analytics::SetOutput({});
    EXPECT_FALSE(Analytics::CollectionEnabled());
    EXPECT_EQ(fs::file_size(file), 0u);
}

struct OddOutput {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool reader; ///< a FIFO with its read end open, which a plain open would write into
};
void PrintTo(const OddOutput& c, std::ostream* out) { *out << c.name; }

class AnalyticsOutput : public ::testing::TestWithParam<OddOutput> {};

// Only a regular file is written to: anything else is refused at once with one line, and the
// events still reach the SDK.
TEST_P(AnalyticsOutput, WhatIsNotARegularFileIsRefusedWithoutBlocking) {
    const OddOutput& c = GetParam();
    // A path of its own: CTest runs the cases side by side.
    const fs::path path = Fresh((std::string("analytics-odd-") + c.name).c_str());
    c.make(path);
    const int reader = c.reader ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    // Should the open wait for a reader, this one comes after a while and lets it return.
    std::atomic<bool> returned{false};
    int rescuer = -1;
    std::thread rescue([&] {
        for (int i = 0; i < 2000 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!returned) rescuer = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    });

    LogCapture log;
    AnalyticsCapture capture;
    Analytics::SetOutput(path);
    returned = true;
    rescue.join();
    Analytics::LogEvent("event", "p", "v");
    Analytics::SetOutput({});

    if (rescuer >= 0) ::close(rescuer);
    EXPECT_EQ(rescuer, -1) << "the open waited for a reader";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.lines()[0].text,
              "Analytics: " + path.string() + " is not a regular file; events are not recorded");
    EXPECT_EQ(capture.Count("event"), 1u);
    if (reader >= 0) {
        char byte = 0;
        EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing went into the FIFO";
        ::close(reader);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AnalyticsOutput,
    ::testing::Values(OddOutput{"Folder", [](const fs::path& p) { fs::create_directory(p); }, false},
                      OddOutput{"FifoWithoutReader", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, false},
                      OddOutput{"FifoWithReader", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, true},
                      OddOutput{"Device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, false}),
    [](const ::testing::TestParamInfo<OddOutput>& kind) { return std::string(kind.param.name); });

} // namespace
